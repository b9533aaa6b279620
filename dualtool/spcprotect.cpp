/*
 * Seals the service programming code for the settings file with AES-256-GCM under a per-user
 * 32-byte key kept in a file in the user's configuration folder, and opens it again. ProtectSpc
 * produces the prefix followed by the base64 of nonce, ciphertext and tag, and authenticates a
 * fixed context string as associated data. UnprotectSpc accepts either a plain code of up to six
 * digits or that sealed form. Both obtain the key through UserKey, which reads the key file or
 * creates it once. Any failure yields an empty string instead of an error.
 */
#include "dualtool/spcprotect.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>
#include <cerrno>
#include <memory>

#include "dualtool/apptext.h"

namespace vantorel {
namespace {

constexpr char kPrefix[] = "AESGCM:";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// Codes are 1 to 6 decimal digits; this limit bounds both the plain input and the decrypted
// length.
constexpr std::size_t kPlainMax = 6;
// Binds the ciphertext to what it is, so it cannot stand for another value.
constexpr unsigned char kContext[] = "Setting/SPC";

// The key is wiped from memory when it goes.
struct Key {
  std::array<unsigned char, kKeySize> bytes{};
  ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A stored value that is already a plain code is passed through unchanged, so files holding the
// unsealed code still load.
bool IsPlainCode(const std::string& text) {
  if (text.empty() || text.size() > kPlainMax) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ReadKeyFile(const std::string& path, Key& key) {
  // O_NOFOLLOW makes the open fail when the key path is a symbolic link.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char extra;
  std::size_t got = 0;
  // Reads until 32 bytes arrive, continuing after short reads and retrying on EINTR.
  while (got < kKeySize) {
    ssize_t n = ::read(fd, key.bytes.data() + got, kKeySize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // After the key, one more read must reach end of file, so a file shorter or longer than 32 bytes
  // is rejected.
  bool exact = got == kKeySize && ::read(fd, &extra, 1) == 0;
  ::close(fd);
  return exact;
}

// A new key is written to a file of its own and then linked under the key
// file's name, which fails when the name exists: two programs that start at
// once end up with the same key, and nobody reads a half-written one.
bool CreateKeyFile(const std::string& path) {
  Key key;
  if (RAND_bytes(key.bytes.data(), static_cast<int>(kKeySize)) != 1) return false;
  std::string temp = path + ".XXXXXX";
  // mkstemp replaces the six Xs with a unique suffix and creates the file exclusively.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // The file is made owner-only before the key is written, and fsync puts the bytes on disk before
  // the file appears under the key name.
  bool written = ::fchmod(fd, 0600) == 0 &&
                 ::write(fd, key.bytes.data(), kKeySize) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
  ::close(fd);
  // EEXIST means another process linked its key first; that counts as success because the
  // following read picks up that key.
  bool linked = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temp.c_str());
  return linked;
}

bool UserKey(Key& key) {
  const std::string path = SpcKeyPath();
  if (path.empty()) return false;
  if (ReadKeyFile(path, key)) return true;
  // Creates the parent folders before the first key file is made.
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
  // Reading after creating returns whichever key ended up under the name.
  return CreateKeyFile(path) && ReadKeyFile(path, key);
}

}  // namespace

std::string SpcKeyPath() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // Without a writable configuration location there is no key path, and both protecting and
  // unprotecting then fail.
  if (config.isEmpty()) return {};
  return WideToAnsi(config) + "/parvo/spc.key";
}

std::string ProtectSpc(const std::string& spc) {
  if (spc.empty()) return {};
  Key key;
  if (!UserKey(key)) return {};
  std::array<unsigned char, kNonceSize> nonce{};
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return {};

  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // The layout is a 12-byte nonce, a ciphertext as long as the code and a 16-byte tag. A 4-digit
  // code gives 32 bytes, which is 44 base64 characters after the prefix.
  QByteArray sealed(static_cast<qsizetype>(kNonceSize + spc.size() + kTagSize), '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  std::copy(nonce.begin(), nonce.end(), out);
  int len = 0;
  int fin = 0;
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce.data()) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, kContext, sizeof kContext - 1) == 1 &&
            EVP_EncryptUpdate(ctx.get(), out + kNonceSize, &len, reinterpret_cast<const unsigned char*>(spc.data()),
                              static_cast<int>(spc.size())) == 1 &&
            EVP_EncryptFinal_ex(ctx.get(), out + kNonceSize + len, &fin) == 1 &&
            static_cast<std::size_t>(len + fin) == spc.size() &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                                out + kNonceSize + spc.size()) == 1;
  if (!ok) return {};
  return kPrefix + sealed.toBase64().toStdString();
}

std::string UnprotectSpc(const std::string& stored) {
  if (IsPlainCode(stored)) return stored;
  // rfind starting at position 0 tests whether the value begins with the prefix.
  if (stored.rfind(kPrefix, 0) != 0) return {};
  const QByteArray sealed = QByteArray::fromBase64Encoding(QByteArray::fromStdString(stored.substr(sizeof kPrefix - 1)),
                                                           QByteArray::AbortOnBase64DecodingErrors)
                                .decoded;
  // A valid body holds at least one code byte besides the 28 bytes of nonce and tag.
  if (static_cast<std::size_t>(sealed.size()) <= kNonceSize + kTagSize) return {};
  const std::size_t textSize = static_cast<std::size_t>(sealed.size()) - kNonceSize - kTagSize;
  // Limits the ciphertext to the 6-byte plain buffer before anything is decrypted into it.
  if (textSize > kPlainMax) return {};
  Key key;
  if (!UserKey(key)) return {};

  auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
  std::array<unsigned char, kPlainMax> plain{};
  std::array<unsigned char, kTagSize> tag{};
  // The tag is the last 16 bytes, and the nonce is read in place from the front.
  std::copy(in + kNonceSize + textSize, in + sealed.size(), tag.begin());
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  int fin = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes.data(), in) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len, kContext, sizeof kContext - 1) == 1 &&
            EVP_DecryptUpdate(ctx.get(), plain.data(), &len, in + kNonceSize, static_cast<int>(textSize)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), plain.data() + len, &fin) == 1;
  std::string spc;
  if (ok) spc.assign(reinterpret_cast<const char*>(plain.data()), textSize);
  // The plain buffer is wiped whether or not decryption succeeded.
  OPENSSL_cleanse(plain.data(), plain.size());
  // Even a correctly decrypted value must still be a plain code to be returned.
  return IsPlainCode(spc) ? spc : std::string();
}

}  // namespace vantorel
