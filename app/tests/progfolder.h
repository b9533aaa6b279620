// A program folder for one test: config.ini with its integrity line, the
// registry store with the pages' keys, an empty port table and a lock folder
// of its own; the program folder points here while the object lives, and
// what was in force before comes back when it goes.
#pragma once

#include <map>

#include "app/qtcommon/testing/qtprint.h"
#include <string>

#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"

using ConfigKeys = std::map<std::string, std::string>;

class TestProgramFolder {
 public:
  // Keys of config.ini as "SECTION/KEY" -> value; broken: no valid code line.
  explicit TestProgramFolder(const std::map<std::string, std::string>& keys = {}, bool broken = false);

  std::string Dir() const { return dir_.Path() + "/"; }
  std::string File(const std::string& name) const { return dir_ / name; }
  std::string Write(const std::string& name, const std::string& bytes) const { return dir_.Write(name, bytes); }
  std::string MakeDir(const std::string& name) const { return dir_.MakeDir(name); }
  void WriteConfig(const std::map<std::string, std::string>& keys, bool broken = false) const;
  std::string RegistryFile() const { return dir_ / "registry.ini"; }
  std::string PortDir() const { return dir_ / "ports"; }

 private:
  testsupport::TempDir dir_;
  testsupport::ScopedAppDir appDir_{Dir()};
  testsupport::ScopedEnv registry_{"PARVO_REGISTRY_FILE", RegistryFile()};
  testsupport::ScopedEnv ports_{"PARVO_PORT_DIR", PortDir()};
  testsupport::ScopedEnv locks_{"PARVO_LOCK_DIR", dir_ / "locks"};
};
