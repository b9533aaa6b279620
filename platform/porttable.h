// The port table: the system names serial ports "COMn" everywhere; the table
// maps each name to a device node through a directory of symbolic links
// comN -> device. A name is looked up at every open, so a device that comes
// back under another node is reopened under the same name.
//
// The directory is PARVO_PORT_DIR when set, else
// $XDG_CONFIG_HOME/parvo/ports (or ~/.config/parvo/ports).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plat {

class PortTable {
 public:
  // The table in the directory of the environment setting (see above).
  PortTable();
  explicit PortTable(std::string directory);

  const std::string& Directory() const { return dir_; }

  // The device path that "COMn" (any case) links to; empty when the name is
  // not a COM name or has no link.
  std::string Resolve(const std::string& comName) const;

  // The COM name of a link to target; when none exists, the lowest free
  // number is linked to target. Empty on failure.
  std::string Assign(const std::string& target);

  // Links comName to target, replacing an existing link of that name.
  bool Link(const std::string& comName, const std::string& target);
  bool Unlink(const std::string& comName);

  // Every (COM name, target) in the table, by number.
  std::vector<std::pair<std::string, std::string>> List() const;

 private:
  std::string LinkPath(int number) const;
  std::string dir_;
};

// The number of a COM name ("COM12" and "com12" give 12); -1 otherwise.
int ComNumber(const std::string& comName);

}  // namespace plat
