/*
 * Finds the first entry of a folder whose name matches a wildcard made of a name plus the finder's
 * pattern. Entry names are decoded to code points with ASCII letters lower-cased. They are sorted
 * by that folded form, with the raw name breaking ties, so the result does not depend on directory
 * order. They are then tried in that order with '*' and '?' matching; the first hit is kept in
 * found_ and returned as folder/name.
 */
#include "engine/common/filefinder.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "platform/text.h"

namespace {

// Characters of a name: the decoded text as code points, ASCII letters in
// lower case.
std::u32string Characters(const std::string& bytes) {
  std::string utf8 = plat::DecodeText(bytes);
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    size_t n;
    // The lead byte gives the sequence length and its payload bits; each continuation byte adds
    // six bits, and a sequence cut off by the end of the text keeps the bits read so far.
    if (b < 0x80) c = b, n = 1;
    else if (b < 0xE0) c = b & 0x1F, n = 2;
    else if (b < 0xF0) c = b & 0x0F, n = 3;
    else c = b & 0x07, n = 4;
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += n;
    // Only ASCII letters fold, so matching ignores case for them alone.
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    out += c;
  }
  return out;
}

bool Match(const std::u32string& w, const std::u32string& s) {
  size_t wi = 0, si = 0, star = std::u32string::npos, mark = 0;
  while (si < s.size()) {
    if (wi < w.size() && (w[wi] == U'?' || w[wi] == s[si])) {
      ++wi, ++si;
    } else if (wi < w.size() && w[wi] == U'*') {
      // Remember where the star stands and where in s it began, letting it match nothing at first.
      star = wi++;
      mark = si;
    } else if (star != std::u32string::npos) {
      // After a mismatch, the last star takes one more character and matching resumes just after
      // it.
      wi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (wi < w.size() && w[wi] == U'*') ++wi;
  return wi == w.size();
}

bool HasSeparator(const std::string& s) { return s.find_first_of("/\\") != std::string::npos; }

struct Entry {
  std::u32string folded;
  std::string name;
};

bool MatchName(const std::u32string& w, const std::u32string& s) {
  if (Match(w, s)) return true;
  // "name.*" also stands for "name" without any extension.
  if (w.size() >= 2 && w.compare(w.size() - 2, 2, U".*") == 0 && s.find(U'.') == std::u32string::npos)
    return Match(w.substr(0, w.size() - 2), s);
  return false;
}

}  // namespace

CFileFinder::CFileFinder(std::string folder, std::string pattern)
    : folder_(std::move(folder)), pattern_(std::move(pattern)) {}

CFileFinder::~CFileFinder() = default;

std::string CFileFinder::FindFirst(const std::string& name) {
  found_.clear();
  std::string wildcard = name + pattern_;
  // An empty wildcard or one with a path separator finds nothing, so the search stays inside
  // folder_.
  if (wildcard.empty() || HasSeparator(wildcard)) return {};

  std::vector<Entry> entries;
  // The folder as the result names it: folder + "/" + entry.
  DIR* dir = ::opendir((folder_ + "/").c_str());
  if (!dir) return {};
  while (dirent* e = ::readdir(dir)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    entries.push_back({Characters(n), n});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.folded != b.folded ? a.folded < b.folded : a.name < b.name;
  });

  std::u32string w = Characters(wildcard);
  for (const Entry& e : entries) {
    if (MatchName(w, e.folded)) {
      found_ = e.name;
      return folder_ + "/" + found_;
    }
  }
  return {};
}
