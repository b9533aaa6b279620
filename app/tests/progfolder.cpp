/*
 * Builds the test's program folder. The constructor writes config.ini from the given keys, writes
 * the pages' keys into the registry file, and makes the ports, locks and program subfolders.
 * WriteConfig groups "SECTION/KEY" paths into sections and stamps the text with its integrity
 * code. When broken is set, it appends a line after the stamp.
 */
#include "app/tests/progfolder.h"

#include <sys/stat.h>

#include "engine/common/configcode.h"
#include "engine/common/registryvalues.h"

TestProgramFolder::TestProgramFolder(const std::map<std::string, std::string>& keys, bool broken) {
  WriteConfig(keys, broken);
  MakePageKeys(RegistryFile());
  dir_.MakeDir("ports");
  dir_.MakeDir("locks");
  for (const char* sub : {"App", "Boot", "Ram", "Backup", "resource"}) dir_.MakeDir(sub);
}

void TestProgramFolder::WriteConfig(const std::map<std::string, std::string>& keys, bool broken) const {
  std::map<std::string, std::map<std::string, std::string>> sections;
  // These sections are created empty so that their headers are written even when no key falls in
  // them.
  sections["FUNCTION"];
  sections["INTERFACE"];
  // Only the test's own ports: the machine's serial ports stay out of the list.
  sections["DEVICEINFO"] = {{"IsNotSupportPortSize", "3"},
                            {"IsNotSupportPortHWID1", "acpi\\"},
                            {"IsNotSupportPortHWID2", "pci\\"},
                            {"IsNotSupportPortHWID3", "usb\\"}};
  for (const auto& [path, value] : keys) {
    // "FUNCTION/DEFAULTSPC" becomes section FUNCTION, key DEFAULTSPC. A path with no slash uses
    // the whole path as both section and key, because npos + 1 wraps to 0.
    auto slash = path.find('/');
    sections[path.substr(0, slash)][path.substr(slash + 1)] = value;
  }
  std::string text;
  // std::map writes the sections sorted by name: DEVICEINFO, FUNCTION, INTERFACE.
  for (const auto& [name, entries] : sections) {
    text += "[" + name + "]\r\n";
    for (const auto& [k, v] : entries) text += k + "=" + v + "\r\n";
  }
  text = StampConfigFileCode(text);
  // The line is added after stamping, so the stamped code no longer matches the file.
  if (broken) text += "; edited after release\r\n";
  dir_.Write("config.ini", text);
}
