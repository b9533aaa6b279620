// The registry store: a file standing in for the machine-wide registry key
// under which the main program's pages keep their last choices. Programs open
// keys and never create them; installation creates them. Values are texts.
//
// The file is PARVO_REGISTRY_FILE when set, else "registry.ini" in the
// program folder. Each key is a section named by its path.
#pragma once

#include <string>

namespace plat {

class RegistryStore {
 public:
  RegistryStore();  // the file of the environment setting or the program folder
  explicit RegistryStore(std::string file);

  const std::string& File() const { return file_; }

  bool KeyExists(const std::string& keyPath) const;
  // False when the key or the value is missing.
  bool ReadValue(const std::string& keyPath, const std::string& name, std::string& value) const;
  // False when the key is missing (it is not created) or the write fails.
  bool WriteValue(const std::string& keyPath, const std::string& name, const std::string& value);
  // For installation and tests only.
  bool CreateKey(const std::string& keyPath);

 private:
  std::string file_;
};

}  // namespace plat
