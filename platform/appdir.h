// The program folder: the directory of the running program file, with a
// trailing separator. Inside a library it is still the folder of the program
// that loaded it. PARVO_APP_DIR, or SetAppDirForTesting, overrides it.
#pragma once

#include <string>

namespace plat {

std::string GetProgramDir();
// Empty restores the default. Returns the override it replaces (empty: none).
std::string SetAppDirForTesting(const std::string& dir);

}  // namespace plat
