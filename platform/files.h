// Folders and durable files: what the engine needs of the file system beyond
// reading and writing a file.
#pragma once

#include <string>

namespace plat {

// True when path names an existing folder.
bool DirectoryExists(const std::string& path);
// Creates one folder level (the parent must exist); false when it cannot be
// created or already exists.
bool CreateDirectory(const std::string& path);
// Writes the file's data and its name in the folder through to the disk
// (the file, then the folder holding it); false when either fails.
bool FlushFileToDisk(const std::string& path);

}  // namespace plat
