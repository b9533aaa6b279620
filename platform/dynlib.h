// Libraries and plug-ins loaded at run time. A library name of the Windows
// design, "X.dll", is the file libX.so; it is opened by absolute path from the
// program folder, never through a search path.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace plat {

// "Pellik.dll" -> "libPellik.so"; a name without ".dll" gets ".so" appended.
std::string LibraryFileName(const std::string& dllName);

// Loads the library from the program folder; null on failure.
HMODULE LoadAppLibrary(const std::string& dllName);
// Loads a library by absolute path; null on failure or a relative path.
HMODULE LoadLibraryPath(const std::string& path);
void* GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// The loader's text for the last failure on this thread.
std::string LastLibraryError();

}  // namespace plat
