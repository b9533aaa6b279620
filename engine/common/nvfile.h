// NV item list files (.ovd, beside the program: which items exist and under
// which names) and NV backup files (.qnv: one line per held item, closed by
// an "ONVID:" check line with a chained digest and the save time).
// A file that cannot be opened or created is reported in a message box
// through the platform's notice sink, on the calling thread.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

constexpr WORD kNvItemEsn = 0;      // four data bytes used
constexpr WORD kNvItemMeid = 1943;  // seven data bytes used
constexpr size_t kNvItemSize = 128;

struct NVItem {
  WORD id = 0;
  BYTE data[kNvItemSize] = {};
};

// Field types of an item definition.
enum NVFieldType { NV_BYTE = 0, NV_SIGNED_BYTE, NV_WORD, NV_SIGNED_WORD, NV_DWORD, NV_SIGNED_DWORD };

struct NVItemDef {
  WORD id = 0;
  int access = 0;  // 0 read, 1 write, 2 read-write
  std::vector<int> fieldTypes;
  std::vector<std::string> fieldLabels;
};

class CNVFile {
 public:
  CNVFile();

  // Adds the definitions of an item list file in the program folder; the
  // first definition of an id wins, also across files.
  bool LoadStruct(const std::string& fileName);
  // Every defined id with its name, ascending; the lists stay as they are
  // when nothing is defined.
  void GetDefinedItems(std::vector<WORD>& ids, std::vector<std::string>& names) const;
  // The held items that have a definition, ascending by id.
  void GetBackupItems(std::vector<WORD>& ids, std::vector<std::string>& names) const;
  bool GetItem(WORD id, BYTE data[kNvItemSize]) const;
  // Keeps the first value of an id. Always true.
  bool SetItem(WORD id, const BYTE data[kNvItemSize]);
  void ClearItems();
  void SetMEIDFlag(bool supported);
  bool GetMEIDNotSupported() const;

  // Writes the held items and the check line; the file is readable by its
  // owner only.
  bool SaveBackup(const std::string& path);
  // Verifies the check line, then holds the defined items of the lines
  // before it (an MEID item only when MEID is supported).
  bool LoadBackup(const std::string& path);
  // The first ESN or MEID line before the check line, without verifying.
  bool ReadEsnMeidFromBackup(const std::string& path, BYTE data[kNvItemSize], WORD& id);

  // One line of an item list file: name, id, access word, then fields
  // "<label>TYPE,". False when it does not parse.
  static bool ParseStructLine(const std::string& line, std::string& name, NVItemDef& def);

 private:
  bool AppendChecksum(const std::string& path);
  // The lines of a backup up to its check line, when that line holds the
  // check value of the lines before it.
  static bool VerifyChecksum(const std::vector<std::string>& lines, size_t& checkLine);
  static bool ReadBackupLines(const std::string& path, const std::string& failText,
                              std::vector<std::string>& lines);

  std::map<WORD, NVItem> items_;
  std::map<WORD, std::string> definitions_;
  std::vector<NVItemDef> definitionList_;
  bool meidSupported_ = false;
  bool meidNotSupported_ = false;
};
