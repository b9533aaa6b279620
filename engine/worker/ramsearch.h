// Finding files in the program folder: the folder listings the workers look
// through and the RAM loader search they share.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"

// The files of a folder whose names end with suffix (any case), by name.
std::vector<std::string> FolderFiles(const std::string& folder, const std::string& suffix);
// A file name without its extension.
std::string FileTitle(const std::string& name);

// The RAM loader of the program folder's Ram for a phone: the first file
// whose title holds both the MSM type name and the port type (with case).
// MSM6500 phones come with NOR and NAND loaders: a title with "NOR" only
// for NOR flash (flash kind 1), one without it only for other flash. The
// full path, or empty text when none fits.
std::string FindProgramRamLoader(const std::string& msmType, const std::string& portType, DWORD flashKind);
