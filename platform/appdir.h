// The program folder: the directory of the running program file, with a
// trailing separator. Inside a library it is still the folder of the program
// that loaded it. PARVO_APP_DIR, or SetAppDirForTesting, overrides it.
#pragma once

#include <string>

namespace plat {

std::string GetProgramDir();
void SetAppDirForTesting(const std::string& dir);  // empty restores the default

}  // namespace plat
