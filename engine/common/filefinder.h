// The first entry of a folder whose name matches name + pattern.
#pragma once

#include <string>

// Wildcards: '*' any run of characters, '?' one character; letters compare
// without case, and a trailing ".*" also matches a name without a dot. Names
// are compared as the characters they decode to, so a code page 936 pattern
// finds a UTF-8 file name of the same characters. Folders match like files.
// Entries are taken in sorted order (without case, then by bytes), so the
// first match does not depend on the file system's order.
//
// A search names entries of the finder's folder only: a name or pattern with
// a path separator finds nothing.
class CFileFinder {
 public:
  // folder: the folder to search, without a trailing separator; pattern: the
  // text appended to every searched name (for example ".bin").
  CFileFinder(std::string folder, std::string pattern);
  ~CFileFinder();
  CFileFinder(const CFileFinder&) = delete;
  CFileFinder& operator=(const CFileFinder&) = delete;

  // folder + "/" + the first matching entry name, or empty text.
  std::string FindFirst(const std::string& name);

 private:
  std::string folder_;
  std::string pattern_;
  std::string found_;  // entry name of the last search's match
};
