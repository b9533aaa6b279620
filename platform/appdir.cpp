/*
 * Finds the program folder, always ending in '/' unless the answer is empty. A test override set
 * under the mutex wins first, then a non-empty PARVO_APP_DIR, then the folder of the running
 * executable, read from the /proc/self/exe link. An empty string means the link could not be read.
 */
#include "platform/appdir.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace plat {
namespace {

std::mutex g_mutex;
std::string g_override;

// Empty stays empty, so SetAppDirForTesting("") clears the override instead of setting "/".
std::string WithSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::string GetProgramDir() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_override.empty()) return g_override;
  }
  if (const char* env = std::getenv("PARVO_APP_DIR"); env && *env) return WithSlash(env);
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so only the n bytes it returns are used; one byte of the
  // buffer is held back.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  // "/opt/parvo/tool" gives "/opt/parvo/"; the slash is kept in the result.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string SetAppDirForTesting(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_override, WithSlash(dir));
}

}  // namespace plat
