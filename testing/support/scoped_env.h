// What a test changes of its process's surroundings, for the test's length:
// an environment value, or the program folder. Each is put back as it was
// found, so a harness made while another lives leaves the outer one's
// settings in force when it goes.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/appdir.h"

namespace testsupport {

// Sets an environment value, or removes it; the value found (or its
// absence) comes back at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name) { ::setenv(name, value.c_str(), 1); }
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Points the program folder at a directory (empty: the default one); the
// folder in force before comes back at the end.
class ScopedAppDir {
 public:
  explicit ScopedAppDir(const std::string& dir) : old_(plat::SetAppDirForTesting(dir)) {}
  ~ScopedAppDir() { plat::SetAppDirForTesting(old_); }
  ScopedAppDir(const ScopedAppDir&) = delete;
  ScopedAppDir& operator=(const ScopedAppDir&) = delete;

 private:
  std::string old_;
};

}  // namespace testsupport
