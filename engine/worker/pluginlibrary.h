// A flash plug-in loaded for one call: opened by its file name from the
// program folder, its export looked up by name, and unloaded again when the
// object goes.
#pragma once

#include <string>

#include "platform/dynlib.h"

class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string& dllName) : module_(plat::LoadAppLibrary(dllName)) {}
  ~PluginLibrary() {
    if (module_) plat::FreeLibrary(module_);
  }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // The export, or null when the library did not load or lacks it.
  template <class Fn>
  Fn Export(const char* name) const {
    return module_ ? reinterpret_cast<Fn>(plat::GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_;
};
