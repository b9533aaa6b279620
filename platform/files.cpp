/*
 * Thin POSIX helpers for folders, and for forcing a written file to disk with fsync and then the
 * folder entry that names it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// A read-only descriptor is enough for fsync; the caller adds O_DIRECTORY when the path is a
// folder.
bool SyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreatePrivateDirectory(const std::string& path) { return !path.empty() && ::mkdir(path.c_str(), 0700) == 0; }

bool FlushFileToDisk(const std::string& path) {
  if (path.empty() || !SyncPath(path, O_RDONLY)) return false;
  auto slash = path.rfind('/');
  // Picks the folder for the second sync: "data/nv.bin" gives "data", "/nv.bin" gives "/", and a
  // bare "nv.bin" gives the current folder ".".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace plat
