// Where the NV backup of a run goes: Backup/<product>/<YYYY_MM_DD>/ in the
// program folder, file <ESN or MEID>_<COMn>_<HH_MM_SS>.qnv. The product name
// comes from the phone and is made safe first ("OTHER" when nothing usable
// is left).
#pragma once

#include <ctime>
#include <string>
#include <vector>

struct BackupPlace {
  std::vector<std::string> folders;  // each level from Backup down, to create in order
  std::string file;                  // full path of the backup file
};

BackupPlace MakeBackupPlace(const std::string& appDir, const std::string& productName,
                            const std::string& esnMeid, const std::string& portName, const std::tm& localTime);
