/*
 * Reads and edits INI files line by line. Document loads the whole file into lines, remembers its
 * line end and whether the last line was ended, and finds sections and keys by scanning again each
 * time. Readers load the file afresh on every call. Writers go through Modify, which holds one
 * process-wide mutex while it loads, runs an edit function and saves through a temporary file
 * renamed over the original. Lines the edit does not touch are written back as they were split.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/text.h"

namespace plat {
namespace {

std::mutex g_writeMutex;

// ASCII comparison without case through tolower; unequal lengths fail first.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// One parsed file: its lines (without line ends) and its line end.
struct Document {
  std::vector<std::string> lines;
  std::string eol = "\r\n";
  bool finalEol = true;

  static std::optional<Document> Load(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return std::nullopt;
    Document d;
    // CRLF is the default: only a file with a bare LF and no CRLF anywhere keeps LF, and a file
    // with no newline at all gets CRLF.
    if (bytes.find("\r\n") == std::string::npos && bytes.find('\n') != std::string::npos) d.eol = "\n";
    // An empty file counts as ended, so lines added to it end with a line end.
    d.finalEol = bytes.empty() || bytes.back() == '\n';
    d.lines = SplitTextLines(bytes);
    return d;
  }

  // Section name of a "[name]" line, if it is one.
  static std::optional<std::string> SectionOf(const std::string& line) {
    std::string t = Trim(line);
    // A header only needs a leading '[' and a later ']'; text after ']' is ignored, so "[a] ;
    // note" names section a.
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(t.substr(1, close - 1));
  }

  // Key and raw value of a "key=value" line, if it is one.
  static std::optional<std::pair<std::string, std::string>> EntryOf(const std::string& line) {
    std::string t = Trim(line);
    // Lines that start with ';' are comments and those with '[' are headers; a line without '=' is
    // skipped. Only the first '=' splits, so "k=a=b" gives key k and value "a=b".
    if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
    auto eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return std::make_pair(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
  }

  // [begin, end) line range of the first section of that name, begin at its
  // header line; nullopt when missing.
  std::optional<std::pair<size_t, size_t>> Find(const std::string& section) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      auto name = SectionOf(lines[i]);
      if (!name || !SameName(*name, section)) continue;
      // The section ends at the next header or at the end of the file; a later header with the
      // same name starts a separate block that Find never reaches.
      size_t end = i + 1;
      while (end < lines.size() && !SectionOf(lines[end])) ++end;
      return std::make_pair(i, end);
    }
    return std::nullopt;
  }

  std::optional<size_t> FindKey(std::pair<size_t, size_t> range, const std::string& key) const {
    // Starts after the header, and the first matching key wins, which is how duplicate keys are
    // resolved.
    for (size_t i = range.first + 1; i < range.second; ++i) {
      auto entry = EntryOf(lines[i]);
      if (entry && SameName(entry->first, key)) return i;
    }
    return std::nullopt;
  }

  std::string Serialize() const {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
      out += lines[i];
      // The last line gets a line end only when the file had one, so a file without a final
      // newline keeps that shape.
      if (i + 1 < lines.size() || finalEol) out += eol;
    }
    return out;
  }
};

std::string Unquote(std::string v) {
  // Quotes are removed only when both ends match; the cut to kProfileValueMax comes after
  // unquoting.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  if (v.size() > kProfileValueMax) v.resize(kProfileValueMax);
  return v;
}

bool Save(const std::string& path, const Document& d) {
  struct stat st;
  // A new file gets 0644, and an existing one keeps its permission bits; fchmod sets them again
  // because open's mode is reduced by the umask.
  mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  // The pid suffix keeps two processes off one temporary name; threads are kept apart by the mutex
  // in Modify.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  ::fchmod(fd, mode);
  std::string bytes = d.Serialize();
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A zero or failed write ends the save and removes the partial temporary file; the original
    // stays untouched.
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  // fsync comes before rename so the replacement holds its full contents, and a failed close also
  // cancels the rename.
  bool ok = ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

template <class Edit>
bool Modify(const std::string& path, Edit edit) {
  std::lock_guard<std::mutex> lock(g_writeMutex);
  auto loaded = Document::Load(path);
  // A file that exists but cannot be read is never replaced by a new one.
  if (!loaded && ::access(path.c_str(), F_OK) == 0) return false;
  // A missing file becomes an empty Document with CRLF line ends, so writers create it.
  Document d = loaded.value_or(Document{});
  // An edit that returns false leaves the file as it was, without saving.
  if (!edit(d)) return false;
  return Save(path, d);
}

}  // namespace

std::string GetProfileString(const std::string& path, const std::string& section, const std::string& key,
                             const std::string& fallback) {
  auto d = Document::Load(path);
  if (!d) return fallback;
  auto range = d->Find(section);
  if (!range) return fallback;
  auto line = d->FindKey(*range, key);
  if (!line) return fallback;
  // FindKey only returns lines that EntryOf accepts, so the dereference holds.
  return Unquote(Document::EntryOf(d->lines[*line])->second);
}

long GetProfileInt(const std::string& path, const std::string& section, const std::string& key, long fallback) {
  // The marker tells a missing key apart from a value equal to fallback; both missing and empty
  // give fallback, while "abc" gives 0.
  static const std::string kMissing("\x01missing");
  std::string v = GetProfileString(path, section, key, kMissing);
  if (v == kMissing || v.empty()) return fallback;
  const char* p = v.c_str();
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  // Hex needs a digit after "0x": "0x1F" gives 31, while "0x" alone reads as 0 because parsing
  // stops at the 'x'.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && std::isxdigit(static_cast<unsigned char>(p[2]))) {
    base = 16;
    p += 2;
  }
  long value = 0;
  for (; *p; ++p) {
    int digit;
    if (std::isdigit(static_cast<unsigned char>(*p))) digit = *p - '0';
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(*p))) digit = std::tolower(*p) - 'a' + 10;
    else break;
    value = value * base + digit;
    // Parsing stops once the value passes 0x7FFFFFFF and keeps the digit that crossed it; "-12abc"
    // gives -12.
    if (value > 0x7FFFFFFFL) break;
  }
  return negative ? -value : value;
}

std::vector<std::pair<std::string, std::string>> GetProfileSection(const std::string& path,
                                                                   const std::string& section) {
  std::vector<std::pair<std::string, std::string>> out;
  auto d = Document::Load(path);
  if (!d) return out;
  auto range = d->Find(section);
  if (!range) return out;
  for (size_t i = range->first + 1; i < range->second; ++i) {
    auto entry = Document::EntryOf(d->lines[i]);
    if (!entry) continue;
    bool seen = false;
    // Only the first of keys equal without case is kept, matching GetProfileString.
    for (auto& [k, v] : out) seen = seen || SameName(k, entry->first);
    if (!seen) out.emplace_back(entry->first, Unquote(entry->second));
  }
  return out;
}

std::vector<std::string> GetProfileKeys(const std::string& path, const std::string& section) {
  std::vector<std::string> keys;
  for (auto& [k, v] : GetProfileSection(path, section)) keys.push_back(k);
  return keys;
}

std::vector<std::string> GetProfileSectionNames(const std::string& path) {
  std::vector<std::string> out;
  auto d = Document::Load(path);
  if (!d) return out;
  for (auto& line : d->lines) {
    // Every header is listed, so a name that appears twice is returned twice.
    if (auto name = Document::SectionOf(line)) out.push_back(*name);
  }
  return out;
}

bool HasProfileSection(const std::string& path, const std::string& section) {
  auto d = Document::Load(path);
  return d && d->Find(section).has_value();
}

bool WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
  // A key with '=' or a value with a line break would read back differently, so such writes are
  // refused before the file is opened.
  if (key.empty() || key.find('=') != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
    return false;
  return Modify(path, [&](Document& d) {
    std::string line = key + "=" + value;
    auto range = d.Find(section);
    if (!range) {
      // A new section goes at the end, after one empty line when the last line has text; finalEol
      // is set so the added line is ended.
      if (!d.lines.empty() && !Trim(d.lines.back()).empty()) d.lines.push_back("");
      d.lines.push_back("[" + section + "]");
      d.lines.push_back(line);
      d.finalEol = true;
      return true;
    }
    if (auto at = d.FindKey(*range, key)) {
      // The whole line is replaced: spacing and quotes of the old entry are lost, but its position
      // stays.
      d.lines[*at] = line;
      return true;
    }
    // After the section's last non-empty line.
    size_t at = range->second;
    while (at > range->first + 1 && Trim(d.lines[at - 1]).empty()) --at;
    d.lines.insert(d.lines.begin() + static_cast<long>(at), line);
    return true;
  });
}

bool DeleteProfileKey(const std::string& path, const std::string& section, const std::string& key) {
  return Modify(path, [&](Document& d) {
    auto range = d.Find(section);
    // A missing section counts as done.
    if (!range) return true;
    // Only the first matching line goes, so a later duplicate of that key in the section becomes
    // the one that is read.
    if (auto at = d.FindKey(*range, key)) d.lines.erase(d.lines.begin() + static_cast<long>(*at));
    return true;
  });
}

bool DeleteProfileSection(const std::string& path, const std::string& section) {
  return Modify(path, [&](Document& d) {
    if (auto range = d.Find(section)) {
      // Removes the header up to the next header, including blank lines and comments in between;
      // later sections with the same name remain.
      d.lines.erase(d.lines.begin() + static_cast<long>(range->first),
                    d.lines.begin() + static_cast<long>(range->second));
    }
    return true;
  });
}

bool CreateProfileSection(const std::string& path, const std::string& section) {
  return Modify(path, [&](Document& d) {
    // An existing section is left as it is and counts as success.
    if (d.Find(section)) return true;
    if (!d.lines.empty() && !Trim(d.lines.back()).empty()) d.lines.push_back("");
    d.lines.push_back("[" + section + "]");
    d.finalEol = true;
    return true;
  });
}

}  // namespace plat
