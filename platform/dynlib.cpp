/*
 * Maps Windows-style library names to .so files in the program folder and wraps dlopen, dlsym and
 * dlclose behind Windows-named calls. Each failure stores its text in a thread-local string that
 * LastLibraryError returns, so one thread never reads another thread's error.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>

#include <cctype>

#include "platform/appdir.h"

namespace plat {
namespace {
thread_local std::string t_error;
}

std::string LibraryFileName(const std::string& dllName) {
  std::string stem = dllName;
  // The suffix test ignores case, so "Pellik.DLL" also gives "libPellik.so". A bare ".dll" of
  // exactly four characters is kept whole and gives "lib.dll.so".
  if (stem.size() > 4) {
    std::string ext = stem.substr(stem.size() - 4);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".dll") stem.resize(stem.size() - 4);
  }
  return "lib" + stem + ".so";
}

HMODULE LoadLibraryPath(const std::string& path) {
  if (path.empty() || path[0] != '/') {
    t_error = "not an absolute path: " + path;
    return nullptr;
  }
  // RTLD_NOW resolves every symbol at load, so a missing one fails here and not at its first call.
  // RTLD_LOCAL keeps the library's symbols out of later loads.
  void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = ::dlerror();
    t_error = e ? e : "dlopen failed";
  }
  return h;
}

HMODULE LoadAppLibrary(const std::string& dllName) {
  // Refusing any slash keeps the resolved file inside the program folder.
  if (dllName.find('/') != std::string::npos) {
    t_error = "library names carry no folder: " + dllName;
    return nullptr;
  }
  return LoadLibraryPath(GetProgramDir() + LibraryFileName(dllName));
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  return ::dlsym(module, name);
}

// TRUE only for a non-null module that dlclose releases without error.
BOOL FreeLibrary(HMODULE module) { return module && ::dlclose(module) == 0; }

std::string LastLibraryError() { return t_error; }

}  // namespace plat
