/*
 * Keeps COM names as symbolic links comN in one directory: Resolve and List read them with
 * readlink, Assign and Link create them, Unlink removes them. Nothing is cached, so each call
 * reads the directory again and sees links changed by others. ComNumber is the one parser of names
 * for lookup, listing and creation, and it limits numbers to 1..9999.
 */
#include "platform/porttable.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>

namespace plat {
namespace {

std::string DefaultDirectory() {
  // PARVO_PORT_DIR wins outright; an empty value counts as unset, as for the other variables.
  if (const char* d = std::getenv("PARVO_PORT_DIR"); d && *d) return d;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    base = std::string(h) + "/.config";
  } else {
    base = "/tmp";
  }
  return base + "/parvo/ports";
}

void MakeDirs(const std::string& path) {
  // Makes each prefix that ends before a slash, then the whole path, ignoring errors such as
  // EEXIST: "/a/b" gives mkdir "/a" then "/a/b".
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0755);
  }
}

std::string ReadLink(const std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  // Both a failed call and an empty target give an empty result, which callers read as no link.
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

int ComNumber(const std::string& name) {
  if (name.size() < 4) return -1;
  for (int i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return -1;
  }
  long n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
    n = n * 10 + (name[i] - '0');
    // Values above 9999 are refused, so "COM10000" gives -1, while leading zeros pass: "COM007"
    // gives 7 and "COM0" gives -1.
    if (n > 9999) return -1;
  }
  return n >= 1 ? static_cast<int>(n) : -1;
}

PortTable::PortTable() : PortTable(DefaultDirectory()) {}

PortTable::PortTable(std::string directory) : dir_(std::move(directory)) {
  while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
}

std::string PortTable::LinkPath(int number) const { return dir_ + "/com" + std::to_string(number); }

std::string PortTable::Resolve(const std::string& comName) const {
  int n = ComNumber(comName);
  if (n < 0) return {};
  std::string target = ReadLink(LinkPath(n));
  // A relative link target is relative to the link's directory, so it is joined to dir_.
  if (!target.empty() && target[0] != '/') target = dir_ + "/" + target;
  return target;
}

std::string PortTable::Assign(const std::string& target) {
  // An existing link whose absolute target equals target as text is reused, so repeated Assign
  // calls for one path return the same name.
  for (const auto& [name, linked] : List()) {
    if (linked == target) return name;
  }
  MakeDirs(dir_);
  for (int n = 1; n < 10000; ++n) {
    std::string path = LinkPath(n);
    struct stat st;
    // Any entry in the way, even a dangling link, keeps that number taken; EEXIST from symlink
    // means another process took the number after lstat, so the search moves on.
    if (::lstat(path.c_str(), &st) == 0) continue;
    if (::symlink(target.c_str(), path.c_str()) == 0) return "COM" + std::to_string(n);
    if (errno != EEXIST) return {};
  }
  return {};
}

bool PortTable::Link(const std::string& comName, const std::string& target) {
  int n = ComNumber(comName);
  if (n < 0) return false;
  MakeDirs(dir_);
  // Replace atomically: a reader sees the old link or the new one.
  std::string tmp = LinkPath(n) + ".new" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  if (::symlink(target.c_str(), tmp.c_str()) != 0) return false;
  if (::rename(tmp.c_str(), LinkPath(n).c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

bool PortTable::Unlink(const std::string& comName) {
  int n = ComNumber(comName);
  return n >= 0 && ::unlink(LinkPath(n).c_str()) == 0;
}

std::vector<std::pair<std::string, std::string>> PortTable::List() const {
  std::map<int, std::string> found;
  if (DIR* d = ::opendir(dir_.c_str())) {
    while (dirent* e = ::readdir(d)) {
      int n = ComNumber(e->d_name);
      if (n < 0) continue;
      std::string target = ReadLink(LinkPath(n));
      if (target.empty()) continue;
      if (target[0] != '/') target = dir_ + "/" + target;
      found[n] = target;
    }
    ::closedir(d);
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& [n, t] : found) out.emplace_back("COM" + std::to_string(n), t);
  return out;
}

}  // namespace plat
