// Folders and durable files: what the engine needs of the file system beyond
// reading and writing a file.
#pragma once

#include <string>

namespace plat {

// True when path names an existing folder.
bool DirectoryExists(const std::string& path);
// Creates one folder level (the parent must exist) that only its owner may
// list, enter or change (0700): the folders hold files named after phones'
// identities. False when it cannot be created or already exists.
bool CreatePrivateDirectory(const std::string& path);
// Writes the file's data and its name in the folder through to the disk
// (the file, then the folder holding it); false when either fails.
bool FlushFileToDisk(const std::string& path);

}  // namespace plat
