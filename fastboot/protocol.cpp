/*
 * Runs the host side of one fastboot exchange: a command write, an optional data phase, and a
 * status loop that reads until a final status. SendCommand writes the command and hands off to
 * CheckResponse; with data, it requires a DATA status for exactly the data's size, writes the
 * bytes, then reads the closing status. Every failure formats g_lastError, a single shared buffer
 * that the next failure overwrites. A failure that breaks the link goes through Abandon, which
 * calls UsbCleanup; a FAIL from the device or an oversized command leaves the handle open.
 */
#include "fastboot/protocol.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fastboot/log.h"

namespace quarrin {
namespace {

// vsnprintf truncates to 127 characters plus the terminator, so a long remote message is cut
// rather than overflowing.
char g_lastError[128];

// Callers reject statuses shorter than four bytes first, so these four bytes are always ones that
// were received.
bool Code(const char* status, const char* code) { return std::memcmp(status, code, 4) == 0; }

// The hex number at the start of text; false when it does not fit 64 bits.
bool ParseHexSize(const char* text, std::uint64_t* size) {
  std::uint64_t v = 0;
  for (; *text; ++text) {
    char c = *text;
    // Any non-hex character gives -1 and ends the number; for example "00001000" yields 0x1000,
    // and an empty text yields 0 with true.
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) break;
    // A value above UINT64_MAX >> 4 would lose bits on the shift: "10000000000000000" reaches
    // 0x1000000000000000 after 16 digits, so the 17th digit is refused.
    if (v > (UINT64_MAX >> 4)) return false;
    v = (v << 4) | static_cast<std::uint64_t>(d);
  }
  *size = v;
  return true;
}

// A failure after which the device cannot be talked to any more.
std::int64_t Abandon(UsbHandle& usb) {
  // Returning -1 here lets each caller release the handle and fail in one statement.
  UsbCleanup(usb);
  return -1;
}

}  // namespace

const char* LastErrorText() { return g_lastError; }

void SetLastErrorText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_lastError, sizeof g_lastError, format, args);
  va_end(args);
}

std::int64_t CheckResponse(UsbHandle& usb, std::uint64_t maxSize, bool dataExpected, char* answer) {
  char status[kStatusSize + 1];
  for (;;) {
    int count = UsbRead(usb, status);
    if (count < 0) {
      const char* reason = std::strerror(errno);
      Log(kLogError, "status read failed (%s)", reason);
      SetLastErrorText("status read failed (%s)", reason);
      return Abandon(usb);
    }
    // Terminating here lets the text after the code be logged or copied as a string.
    status[count] = '\0';
    if (count < 4) {
      Log(kLogError, "status malformed (%d bytes)", count);
      SetLastErrorText("status malformed (%d bytes)", count);
      return Abandon(usb);
    }
    // INFO statuses are never final: each one is logged and the loop reads again.
    if (Code(status, "INFO")) {
      Log(kLogNormal, "%s\n", static_cast<const char*>(status));
      continue;
    }
    if (Code(status, "OKAY")) {
      // snprintf keeps at most 63 characters, which always holds the 60 that can follow the code
      // in a 64-byte status.
      if (answer) std::snprintf(answer, kAnswerSize, "%s", status + 4);
      return 0;
    }
    if (Code(status, "FAIL")) {
      if (count > 4)
        SetLastErrorText("remote: %s", status + 4);
      else
        SetLastErrorText("remote failure");
      return -1;
    }
    // A DATA status where none is expected falls through to the unknown-code failure.
    if (Code(status, "DATA") && dataExpected) {
      std::uint64_t size = 0;
      // With maxSize 0x1000, "DATA00001001" is refused, as is any size that overflows the parse.
      if (!ParseHexSize(status + 4, &size) || size > maxSize) {
        SetLastErrorText("data size too large");
        return Abandon(usb);
      }
      return static_cast<std::int64_t>(size);
    }
    SetLastErrorText("unknown status code");
    return Abandon(usb);
  }
}

std::int64_t SendCommand(const char* command, UsbHandle& usb, char* answer, const void* data,
                         std::uint64_t size) {
  // Cleared first, so the answer holds an empty string after any failure.
  if (answer) answer[0] = '\0';
  std::size_t length = std::strlen(command);
  // The check runs before any write, so the handle stays usable.
  if (length > kCommandMax) {
    SetLastErrorText("command too large");
    return -1;
  }
  if (UsbWrite(usb, command, length) != static_cast<std::int64_t>(length)) {
    SetLastErrorText("command write failed (%s)", std::strerror(errno));
    return Abandon(usb);
  }
  if (!data) return CheckResponse(usb, size, false, answer);

  // No answer is kept from the DATA status; size is the largest request accepted.
  std::int64_t n = CheckResponse(usb, size, true, nullptr);
  if (n < 0) return -1;
  // The device must take the whole image: a smaller request would flash a
  // truncated one.
  if (static_cast<std::uint64_t>(n) != size) {
    SetLastErrorText("data size too small");
    return Abandon(usb);
  }
  // A zero-size download writes nothing but still reads the closing status.
  if (n > 0) {
    std::int64_t written = UsbWrite(usb, data, static_cast<std::uint64_t>(n));
    if (written < 0) {
      SetLastErrorText("data transfer failure (%s)", std::strerror(errno));
      return Abandon(usb);
    }
    if (written != n) {
      SetLastErrorText("data transfer failure (short transfer)");
      return Abandon(usb);
    }
  }
  if (CheckResponse(usb, 0, false, nullptr) < 0) return -1;
  return n;
}

int RunCommand(const char* command, UsbHandle& usb) {
  return SendCommand(command, usb, nullptr, nullptr, 0) < 0 ? -1 : 0;
}

int RunQuery(const char* command, UsbHandle& usb, char* answer) {
  return SendCommand(command, usb, answer, nullptr, 0) < 0 ? -1 : 0;
}

}  // namespace quarrin
