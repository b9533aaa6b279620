#pragma once

namespace phonesim {

// What the phone speaks on its port: diagnostic commands, the boot ROM's
// download commands, the RAM loader's commands, or the streaming loader's.
enum class Mode { Diag, BootRom, RamLoader, Streaming };

const char* ModeName(Mode mode);

}  // namespace phonesim
