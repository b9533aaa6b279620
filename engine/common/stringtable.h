// The program's built-in string table: the English text of every string id
// the program uses.
#pragma once

// The built-in text of the id; null when the table has none.
const char* FindBuiltinString(int id);
