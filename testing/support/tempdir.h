// A temporary directory for one test, removed with everything in it.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Path of a name inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (creating folders on the way) and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

bool ReadFile(const std::string& path, std::string& bytes);

}  // namespace testsupport
