// The program folder as the engine names it.
#pragma once

#include <string>

// Folder of the running program file, ending with a separator; inside a
// library still the folder of the program that loaded it. Empty when it
// cannot be found.
std::string GetAppDir();
// The same folder; kept apart because the NV item list loader asks for the
// long form of the name, which on this system is the same text.
std::string GetModuleDir();
