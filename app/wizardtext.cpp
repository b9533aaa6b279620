/*
 * Reads up to kWizardTextLimit bytes of a file, ends them at a zero byte, drops a character the
 * limit split (judged as UTF-8, else code page 936), then decodes them with LF line ends.
 */
#include "app/wizardtext.h"

#include <fstream>

#include "platform/text.h"

namespace {

// The length of bytes without a UTF-8 sequence that the end cuts short.
std::size_t WithoutCutUtf8(std::string_view bytes) {
  const std::size_t n = bytes.size();
  // Continuation bytes are skipped back to the lead byte; for example, ending in E4 B8, the lead
  // E4 needs 3 bytes but only 2 remain, so those 2 are dropped.
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto c = static_cast<unsigned char>(bytes[n - back]);
    if ((c & 0xC0) == 0x80) continue;
    const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? n - back : n;
  }
  return n;
}

// The length of code page 936 bytes without a lead byte whose second byte
// the end cuts off.
std::size_t WithoutCutCp936(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) i += static_cast<unsigned char>(bytes[i]) < 0x80 ? 1 : 2;
  // i passes the size only when the last byte is a lead byte without its second.
  return i > bytes.size() ? bytes.size() - 1 : bytes.size();
}

std::string WithoutCutCharacter(const std::string& bytes) {
  if (plat::IsValidUtf8(bytes)) return bytes;
  const std::string utf8 = bytes.substr(0, WithoutCutUtf8(bytes));
  if (plat::IsValidUtf8(utf8)) return utf8;
  return bytes.substr(0, WithoutCutCp936(bytes));
}

}  // namespace

QString LoadWizardText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  // One byte past the limit is requested so that the read tells whether the file goes beyond it.
  std::string bytes(kWizardTextLimit + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const bool cut = bytes.size() > kWizardTextLimit;
  if (cut) bytes.resize(kWizardTextLimit);
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  else if (cut) bytes = WithoutCutCharacter(bytes);
  QString text = QString::fromStdString(plat::DecodeText(bytes));
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  return text;
}
