// Texts of the language table, formatted with the arguments their ids ask
// for (the table only hands out a translated format that asks for the same
// arguments as the program's own text).
#pragma once

#include <string>

std::string ResText(int id);
std::string ResFormat(int id, ...);
