// The setting of a benchmark's runs: a program folder of its own (config.ini
// for the simulated phone's chip, the NOR RAM loader in Ram/, Backup/, and the
// build's plug-ins linked in), a port table beside it, both put in force
// through the environment as the programs find them, and the image files.
#pragma once

#include <cstddef>
#include <string>

#include "testing/support/pattern.h"
#include "testing/support/tempdir.h"

namespace bench {

// Images hold 0x7E and 0x7D among their bytes, as any image does, so their
// escapes go over the wire.
using testsupport::Pattern;

class BenchFolder {
 public:
  BenchFolder();

  const std::string& PortDir() const { return ports_.Path(); }
  // The RAM loader the worker finds in Ram/ for the simulated phone.
  const std::string& LoaderPath() const { return loaderPath_; }
  // A file of the run with the given bytes, outside the program folder.
  std::string File(const std::string& name, const std::string& bytes) const { return files_.Write(name, bytes); }

 private:
  testsupport::TempDir appDir_;
  testsupport::TempDir ports_;
  testsupport::TempDir files_;
  std::string loaderPath_;
};

}  // namespace bench
