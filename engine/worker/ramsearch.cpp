/*
 * Lists a folder's files by suffix in name order. The RAM loader for a phone is the first file in
 * the program's Ram folder whose title matches both its MSM type and its port type.
 */
#include "engine/worker/ramsearch.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "engine/common/appfolder.h"
#include "engine/worker/textutil.h"
#include "platform/text.h"

std::vector<std::string> FolderFiles(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code overload, a missing folder gives an empty list instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = entry.path().filename().string();
    // An empty suffix matches every file, which is how the loader search calls it.
    if (name.size() >= suffix.size() && EqualNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix)) {
      names.push_back(name);
    }
  }
  // After sorting, the first match is the one whose name comes first.
  std::sort(names.begin(), names.end());
  return names;
}

// With no dot, rfind gives npos and the whole name is kept; "a.b.bin" gives "a.b".
std::string FileTitle(const std::string& name) { return name.substr(0, name.rfind('.')); }

std::string FindProgramRamLoader(const std::string& msmType, const std::string& portType, DWORD flashKind) {
  const std::string folder = GetAppDir() + "Ram";
  for (const std::string& name : FolderFiles(folder, "")) {
    const std::string title = FileTitle(name);
    if (!plat::Contains(title, msmType) || !plat::Contains(title, portType)) continue;
    if (msmType == "MSM6500" && plat::Contains(title, "NOR") != (flashKind == 1)) continue;
    return folder + "/" + name;
  }
  return {};
}
