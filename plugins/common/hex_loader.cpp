/*
 * Turns an Intel-HEX file into one byte image and writes it into phone RAM with DLWrite32 in
 * chunks of at most 1017 bytes. It then starts the image with DLRamGo and polls it with MLDLRamNop
 * until it answers, taking the flash name and largest block size from the reply. ReadHexLoader
 * first opens the file as an InputFile only to reject missing, non-regular or empty files, then
 * rereads it as text. Record addresses are ignored, so data records are packed back to back in
 * file order.
 */
#include "plugins/common/hex_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "plugins/common/download_events.h"
#include "plugins/common/input_file.h"
#include "protocol/dl_types.h"

namespace plugins {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr std::size_t kHexChunk = 1017;

}  // namespace

void ParseHexRecord(const char* line, std::vector<BYTE>& image) {
  if (!line) return;
  unsigned count = 0, address = 0, type = 0;
  char rest[1024] = {};
  // Count, address and type must parse; rest holds the data and checksum digits, up to 1023
  // characters. ":03000000010203F7" gives count 3, type 0 and rest "010203F7", so the bytes 01 02
  // 03 are appended.
  if (std::sscanf(line, ":%2x%4x%2x%1023s", &count, &address, &type, rest) < 3) return;
  if (type != 0) return;
  std::size_t have = std::strlen(rest);
  // Only count pairs are taken, so the trailing checksum pair is never read. The second bound
  // stops at a line that ends early.
  for (unsigned i = 0; i < count && 2 * i + 1 < have; ++i) {
    int hi = HexDigit(rest[2 * i]);
    int lo = HexDigit(rest[2 * i + 1]);
    if (hi < 0 || lo < 0) return;
    image.push_back(static_cast<BYTE>(hi << 4 | lo));
  }
}

bool ReadHexLoader(const std::string& path, std::vector<BYTE>& image) {
  image.clear();
  {
    InputFile probe;
    if (!probe.Open(path) || probe.Length() == 0) return false;
  }
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Reading in text mode on POSIX keeps the CR of a CR LF line end, so it is dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ParseHexRecord(line.c_str(), image);
  }
  // A loader without bytes would start RAM that was never written.
  return !image.empty();
}

DWORD HexLoaderBase(const std::string& msmType, bool withMsm7627) {
  if (msmType == "QSD8650") return 0x400000;
  if (msmType == "MSM7625") return 0x1C00000;
  if (withMsm7627 && msmType == "MSM7627") return 0xD900000;
  return 0x800000;
}

bool DownloadHexLoader(const StepContext& step, const std::string& path, DWORD base, LoaderHello& hello) {
  std::vector<BYTE> image;
  if (!ReadHexLoader(path, image)) {
    step.Notify(EV_RAM_MISSING);
    return false;
  }
  const auto total = static_cast<DWORD>(image.size());
  DWORD written = 0;
  while (written < total) {
    // A total of 2500 bytes goes out in chunks of 1017, 1017 and 466.
    auto chunk = static_cast<WORD>(std::min<std::size_t>(kHexChunk, total - written));
    const BYTE* data = image.data() + written;
    if (!step.Retry(5, PausePlan::Backoff(),
                    [&] { return Ok(step.Cmd().DLWrite32(base + written, chunk, data)); })) {
      step.Notify(EV_RAM_WRITE_FAIL, written, total, 0);
      return false;
    }
    // Progress goes out after the chunk is written, carrying the bytes written before it.
    step.Notify(EV_RAM_WRITE, written, total, chunk);
    written += chunk;
  }

  step.Notify(EV_RAM_RUN);
  // DLRamGo takes the upper 16 bits of the base: 0x800000 gives 0x80.
  step.Cmd().DLRamGo(static_cast<WORD>(base >> 16), 0);
  step.Pause(2000);

  // Each try of the hello follows a pause from the back-off table.
  auto params = std::make_unique<PARAMS_S_ML_TYPE>();
  for (int i = 0; i < 5; ++i) {
    step.Pause(BackoffPause(i));
    *params = PARAMS_S_ML_TYPE{};
    if (Ok(step.Cmd().MLDLRamNop(*params))) {
      // The name length comes from byte 43 of the reply head, capped at the flashId buffer, and
      // ends earlier at a NUL.
      std::size_t n = std::min<std::size_t>(params->head[43], sizeof(params->flashId));
      hello.flashName.assign(reinterpret_cast<const char*>(params->flashId),
                             strnlen(reinterpret_cast<const char*>(params->flashId), n));
      // Bytes 35 to 38 form a little-endian 32-bit value: 00 00 04 00 reads as 0x40000.
      hello.largestBlock = static_cast<DWORD>(params->head[35]) | static_cast<DWORD>(params->head[36]) << 8 |
                           static_cast<DWORD>(params->head[37]) << 16 | static_cast<DWORD>(params->head[38]) << 24;
      return true;
    }
  }
  step.Notify(EV_RAM_NO_ANSWER);
  return false;
}

}  // namespace plugins
