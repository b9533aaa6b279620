/*
 * Byte and text helpers: reading a whole file as raw bytes, splitting text into lines at CRLF or
 * LF, strict UTF-8 checking, decoding bytes that are UTF-8 or GBK into UTF-8, encoding UTF-8 as
 * GBK, trimming blanks and substring search. DecodeText tries IsValidUtf8 first and only then
 * hands the bytes to the iconv-based Convert with replacement on. EncodeCp936 uses Convert without
 * replacement, so any character it cannot map fails the call.
 */
#include "platform/text.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {
namespace {

// Converts with iconv; on an invalid sequence either fails or, when
// replace is set, emits U+FFFD for one byte and goes on.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out, bool replace) {
  iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  // iconv takes a non-const input pointer but only advances it and never writes through it.
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  // Output goes through a 1024-byte buffer, and each pass appends what it produced before errors
  // are looked at, so no converted bytes are lost.
  char buf[1024];
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buf, static_cast<size_t>(dst - buf));
    if (r != static_cast<size_t>(-1)) continue;
    // E2BIG only means the buffer filled; the next pass empties it and carries on from where iconv
    // stopped.
    if (errno == E2BIG) continue;
    // Any other error, such as an invalid byte or a sequence cut off at the end, ends the
    // conversion unless replacing.
    if (!replace) {
      ok = false;
      break;
    }
    out += "\xEF\xBF\xBD";
    // Skipping exactly one byte gets past the bad one: for 'a' followed by 0xFF, 'a' is emitted,
    // then U+FFFD for 0xFF, and srcLeft reaches 0.
    ++src;
    --srcLeft;
  }
  ::iconv_close(cd);
  return ok;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  // O_CLOEXEC keeps the descriptor out of child processes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A folder can be opened for reading, so fstat is what refuses it.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      // A read cut short by a signal is retried instead of failing.
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

std::vector<std::string> SplitTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t nl = bytes.find('\n', start);
    size_t end = nl == std::string_view::npos ? bytes.size() : nl;
    // A CR is dropped only right before an LF, and a CR at the very end without an LF stays. For
    // "a\r\n\r\n" the result is "a", then "", and then start equals the size, so no third entry is
    // added.
    size_t stop = (nl != std::string_view::npos && end > start && bytes[end - 1] == '\r') ? end - 1 : end;
    lines.emplace_back(bytes.substr(start, stop - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Each lead byte sets how many continuation bytes follow and the smallest code point that length
// may encode.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    unsigned min;
    unsigned cp;
    if (c < 0x80) { ++i; continue; }
    // Lone continuation bytes and lead bytes from 0xF8 up fall to the final else and fail.
    if ((c & 0xE0) == 0xC0) { n = 1; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; min = 0x10000; cp = c & 0x07; }
    else return false;
    // The lead byte and its n continuation bytes must all fit: for E4 B8, i = 0 and n = 2, and 2
    // >= 2 fails because the sequence is cut short.
    if (i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects overlong forms (C0 80 builds 0, below the 0x80 minimum), values past U+10FFFF and
    // the surrogates D800 to DFFF.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

std::string DecodeText(std::string_view bytes) {
  // Valid UTF-8, which includes plain ASCII, is returned unchanged without going through iconv.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  // With replacement on, Convert returns false only when the converter cannot be opened, and out
  // is then still empty.
  if (Convert("UTF-8", "GBK", bytes, out, true)) return out;
  return out;
}

// A character with no GBK form fails the whole call, and out then holds only what was converted
// before it.
bool EncodeCp936(std::string_view utf8, std::string& out) { return Convert("GBK", "UTF-8", utf8, out, false); }

std::string Trim(std::string_view text) {
  // The six ASCII whitespace characters are trimmed from both ends, and text made only of them
  // gives an empty string.
  const char* blanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

// An empty part is always found, at position 0.
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace plat
