// The language table: every text the program shows is fetched by string id,
// first from the language file resource/resource.txt in the program folder,
// then from the built-in string table.
#pragma once

#include <map>
#include <string>
#include <string_view>

// The texts of one language file.
class CLangTable {
 public:
  // Reads the file's lines (format in langtable.cpp). False when the file
  // cannot be read; the table then stays empty.
  bool LoadFile(const std::string& path);
  void Load(std::string_view bytes);
  // The text stored for the id; null when the file has none.
  const std::string* Find(int id) const;

 private:
  std::map<int, std::string> texts_;
};

// The text of the id: the language file's text; otherwise the built-in
// text; otherwise empty. A language file text whose built-in text is a
// format is used only when it asks for the same arguments, so a translated
// format cannot make its user read arguments that were never passed.
// The table is read on the first call.
std::string GetResString(int id);

// Drops the process-wide table; the next GetResString reads the file again.
// Registered to run at exit.
void DestroyLangTable();

// The modem-side library has no built-in string table: it turns it off, and
// an id its language file lacks then gives empty text.
void UseBuiltinStringTable(bool use);
