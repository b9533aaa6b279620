/*
 * Loads an NV structure list that defines which item ids exist, and reads and writes backup files
 * of items against it. A backup has one "<id> = b0,b1,...," line per item, followed by a check
 * line made of kCheckTag, the chained digest of every earlier line, and the save time. SaveBackup
 * writes the items, then AppendChecksum reads the file back to digest it. LoadBackup verifies that
 * digest before parsing and keeps only ids from the structure list, so LoadStruct must run first
 * on the same object for any item to load.
 */
#include "engine/common/nvfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/common/appfolder.h"
#include "engine/common/numtext.h"
#include "engine/common/nvdigest.h"
#include "platform/notify.h"
#include "platform/text.h"

namespace {

constexpr size_t kMaxListLine = 4095;
constexpr const char kCheckTag[] = "ONVID:";

std::string Printf(const char* format, const std::string& arg) {
  // The format's length plus the argument's is enough, since the two bytes of "%s" become the
  // argument; n then trims the text to what snprintf wrote.
  std::string text(std::strlen(format) + arg.size(), '\0');
  int n = std::snprintf(text.data(), text.size() + 1, format, arg.c_str());
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write cut short by a signal is retried, and a write of 0 bytes counts as failure so the
    // loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One backup line "<id> = v0,v1,...,": false for a line without "=". Values
// are read up to the first missing comma; missing bytes stay 0.
bool ParseItemLine(const std::string& line, WORD& id, BYTE data[kNvItemSize]) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  id = static_cast<WORD>(LeadingInt(std::string_view(line).substr(0, eq)));
  std::memset(data, 0, kNvItemSize);
  size_t from = eq + 1;
  // "12 = 1,2,3," gives id 12 and data 1, 2, 3 followed by zeros; in "5 = 7,8" the 8 has no comma
  // after it and stays 0.
  for (size_t i = 0; i < kNvItemSize; ++i) {
    size_t comma = line.find(',', from);
    if (comma == std::string::npos) break;
    data[i] = static_cast<BYTE>(LeadingInt(std::string_view(line).substr(from, comma - from)));
    from = comma + 1;
  }
  return true;
}

std::string ItemLine(const NVItem& item) {
  std::string line = std::to_string(item.id) + " = ";
  // Each byte, the last one included, is followed by a comma, so ParseItemLine reads all
  // kNvItemSize values back.
  for (BYTE b : item.data) line += std::to_string(b) + ",";
  return line + "\r\n";
}

std::string CheckLine(const std::string& value) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  char when[64];
  std::snprintf(when, sizeof when, "%d/%d/%d %d:%d:%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  return std::string(kCheckTag) + value + ",Save time:" + when + "\r\n";
}

}  // namespace

CNVFile::CNVFile() = default;

bool CNVFile::LoadStruct(const std::string& fileName) {
  std::string bytes;
  if (!plat::ReadWholeFile(GetModuleDir() + fileName, bytes)) {
    plat::ShowMessageBox("Open NV struct file error!");
    return false;
  }
  for (const std::string& line : plat::SplitTextLines(bytes)) {
    if (line.size() > kMaxListLine) continue;
    std::string name;
    NVItemDef def;
    // Lines that do not parse are skipped, and the first definition of an id wins; definitionList_
    // keeps the definitions in file order.
    if (!ParseStructLine(line, name, def) || definitions_.count(def.id)) continue;
    definitions_[def.id] = name;
    definitionList_.push_back(std::move(def));
  }
  return true;
}

bool CNVFile::ParseStructLine(const std::string& line, std::string& name, NVItemDef& def) {
  size_t first = line.find(',');
  if (first == std::string::npos) return false;
  size_t second = line.find(',', first + 1);
  if (second == std::string::npos) return false;
  name = line.substr(0, first);
  def = NVItemDef{};
  def.id = static_cast<WORD>(LeadingInt(std::string_view(line).substr(first + 1, second - first - 1)));

  size_t third = line.find(',', second + 1);
  std::string access = line.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
  for (char& c : access) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // READWRITE and READ_WRITE are tested before READ and WRITE because they contain them; access is
  // 2 for read-write, 0 for read and 1 for write.
  if (plat::Contains(access, "READWRITE") || plat::Contains(access, "READ_WRITE")) def.access = 2;
  else if (plat::Contains(access, "READ")) def.access = 0;
  else if (plat::Contains(access, "WRITE")) def.access = 1;
  else return false;

  // Each signed name comes before the name it contains, so find_if matches SIGNED_BYTE before
  // BYTE.
  static const std::pair<const char*, int> kTypes[] = {
      {"SIGNED_BYTE", NV_SIGNED_BYTE}, {"BYTE", NV_BYTE},         {"SIGNED_DWORD", NV_SIGNED_DWORD},
      {"DWORD", NV_DWORD},             {"SIGNED_WORD", NV_SIGNED_WORD}, {"WORD", NV_WORD}};
  size_t at = 0;
  for (;;) {
    size_t open = line.find('<', at);
    // The field list ends, with the line still accepted, when no '<' remains or a '<' has no comma
    // after it; an unknown type rejects the whole line.
    if (open == std::string::npos) break;
    size_t comma = line.find(',', open);
    if (comma == std::string::npos) break;
    std::string typeText = line.substr(open + 1, comma - open - 1);
    auto type = std::find_if(std::begin(kTypes), std::end(kTypes),
                             [&](const auto& t) { return plat::Contains(typeText, t.first); });
    if (type == std::end(kTypes)) return false;
    size_t close = line.find('>', open);
    def.fieldTypes.push_back(type->second);
    // The label keeps everything between '<' and '>': "<WORD,band>" gives type NV_WORD and label
    // "WORD,band".
    def.fieldLabels.push_back(line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    if (close == std::string::npos) break;
    at = close;
  }
  return true;
}

void CNVFile::GetDefinedItems(std::vector<WORD>& ids, std::vector<std::string>& names) const {
  if (definitions_.empty()) return;
  ids.clear();
  names.clear();
  for (const auto& [id, name] : definitions_) {
    ids.push_back(id);
    names.push_back(name);
  }
}

void CNVFile::GetBackupItems(std::vector<WORD>& ids, std::vector<std::string>& names) const {
  ids.clear();
  names.clear();
  for (const auto& [id, item] : items_) {
    auto def = definitions_.find(id);
    if (def == definitions_.end()) continue;
    ids.push_back(id);
    names.push_back(def->second);
  }
}

bool CNVFile::GetItem(WORD id, BYTE data[kNvItemSize]) const {
  auto it = items_.find(id);
  if (it == items_.end()) return false;
  std::memcpy(data, it->second.data, kNvItemSize);
  return true;
}

bool CNVFile::SetItem(WORD id, const BYTE data[kNvItemSize]) {
  // An id that is already held keeps its first data, and the call still returns true; LoadBackup
  // instead replaces earlier lines of an id.
  if (items_.count(id)) return true;
  NVItem& item = items_[id];
  item.id = id;
  std::memcpy(item.data, data, kNvItemSize);
  return true;
}

void CNVFile::ClearItems() { items_.clear(); }
void CNVFile::SetMEIDFlag(bool supported) { meidSupported_ = supported; }
bool CNVFile::GetMEIDNotSupported() const { return meidNotSupported_; }

bool CNVFile::SaveBackup(const std::string& path) {
  // The backup holds the phone's identity and calibration: owner only.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    plat::ShowMessageBox(Printf("can't Create the file [%s].", path));
  } else {
    std::string text;
    for (const auto& [id, item] : items_) text += ItemLine(item);
    // fchmod applies 0600 even to a file that already existed, because the mode given to open only
    // affects a newly created file.
    bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text);
    if (::close(fd) != 0 || !written) return false;  // a short file must not get a valid check line
  }
  // The check line is computed from the file as read back, so it covers exactly the bytes that
  // were stored.
  return AppendChecksum(path);
}

bool CNVFile::AppendChecksum(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  std::string bytes;
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || !plat::ReadWholeFile(path, bytes)) {
    if (fd >= 0) ::close(fd);
    plat::ShowMessageBox("Can't open the file.");
    return false;
  }
  CNVChainDigest digest;
  for (const std::string& line : plat::SplitTextLines(bytes)) digest.AddLine(line);
  bool written = ::lseek(fd, 0, SEEK_END) >= 0 && WriteAll(fd, CheckLine(digest.Text()));
  return ::close(fd) == 0 && written;
}

bool CNVFile::ReadBackupLines(const std::string& path, const std::string& failText,
                              std::vector<std::string>& lines) {
  std::string bytes;
  if (!plat::ReadWholeFile(path, bytes)) {
    plat::ShowMessageBox(failText);
    return false;
  }
  lines = plat::SplitTextLines(bytes);
  return true;
}

bool CNVFile::VerifyChecksum(const std::vector<std::string>& lines, size_t& checkLine) {
  CNVChainDigest digest;
  // checkLine ends as the index of the first line containing kCheckTag; lines after it are not
  // digested.
  for (checkLine = 0; checkLine < lines.size(); ++checkLine) {
    const std::string& line = lines[checkLine];
    if (!plat::Contains(line, kCheckTag)) {
      digest.AddLine(line);
      continue;
    }
    size_t colon = line.find(':');
    size_t comma = line.find(',');
    // The 32 digest characters must lie between the first ':' and the first ','. In "ONVID:<32
    // characters>,Save time:..." the colon is at 5, the text starts at 6, and the comma must be at
    // 38 or later.
    if (comma == std::string::npos || comma < colon + 1 + 32) return false;
    return line.compare(colon + 1, 32, digest.Text()) == 0;
  }
  // A file without a check line fails.
  return false;
}

bool CNVFile::LoadBackup(const std::string& path) {
  ClearItems();
  std::vector<std::string> lines;
  size_t checkLine = 0;
  if (!ReadBackupLines(path, "Can't open the file.", lines) || !VerifyChecksum(lines, checkLine)) return false;
  // Only what the check value covers is loaded.
  for (size_t i = 0; i < checkLine; ++i) {
    NVItem item;
    if (!ParseItemLine(lines[i], item.id, item.data)) continue;
    // An MEID item is dropped while MEID is not supported, and this is only recorded in
    // meidNotSupported_, which LoadBackup never clears.
    if (item.id == kNvItemMeid && !meidSupported_) {
      meidNotSupported_ = true;
      continue;
    }
    // Ids outside the structure list are dropped, and a later line of an id replaces an earlier
    // one.
    if (definitions_.count(item.id)) items_[item.id] = item;
  }
  return true;
}

bool CNVFile::ReadEsnMeidFromBackup(const std::string& path, BYTE data[kNvItemSize], WORD& id) {
  std::vector<std::string> lines;
  // Unlike LoadBackup, this verifies no check value and consults neither the structure list nor
  // the MEID flag; the first ESN or MEID line wins.
  if (!ReadBackupLines(path, Printf("Can't open the file %s.", path), lines)) return false;
  for (const std::string& line : lines) {
    if (plat::Contains(line, kCheckTag)) break;  // nothing behind the check line belongs to the backup
    WORD lineId = 0;
    BYTE lineData[kNvItemSize];
    if (!ParseItemLine(line, lineId, lineData) || (lineId != kNvItemEsn && lineId != kNvItemMeid)) continue;
    id = lineId;
    std::memcpy(data, lineData, kNvItemSize);
    return true;
  }
  return false;
}
