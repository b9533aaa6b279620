/*
 * Computes, checks and rewrites the code line of config.ini. ConfigFileCodeLine hashes the lines
 * that are not code lines. CheckConfigFileCode compares the file's last code line with that code.
 * StampConfigFileCode removes every code line and appends a fresh one.
 */
#include "engine/common/configcode.h"

#include <cstdio>

#include "platform/text.h"
#include "protocol/crc16.h"

namespace {

constexpr char kCodeMark[] = "FILECODE:";

bool IsCodeLine(const std::string& line) { return line.find(kCodeMark) != std::string::npos; }

std::string Hex4(std::uint16_t value) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "%04x", value);
  return buf;
}

}  // namespace

std::string ConfigFileCodeLine(std::string_view text) {
  std::string sum;
  for (const std::string& line : plat::SplitTextLines(text)) {
    // Code lines are skipped wherever they stand, so a code never covers itself: for lines a,
    // FILECODE:x and b, only a and b count.
    if (!IsCodeLine(line)) sum += Hex4(CalcCRC16(line.data(), line.size()));
  }
  return kCodeMark + Hex4(CalcCRC16(sum.data(), sum.size()));
}

bool CheckConfigFileCode(const std::string& path) {
  std::string bytes;
  if (!plat::ReadWholeFile(path, bytes)) return false;
  const std::string* code = nullptr;
  std::vector<std::string> lines = plat::SplitTextLines(bytes);
  for (const std::string& line : lines) {
    if (IsCodeLine(line)) code = &line;
  }
  return code && *code == ConfigFileCodeLine(bytes);
}

std::string StampConfigFileCode(std::string_view text) {
  const char* eol = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::string out;
  for (const std::string& line : plat::SplitTextLines(text)) {
    if (IsCodeLine(line)) continue;
    out += line;
    out += eol;
  }
  return out + ConfigFileCodeLine(out) + eol;
}
