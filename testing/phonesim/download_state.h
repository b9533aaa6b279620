// What the simulated phone keeps for its download sides (boot ROM, RAM
// loader, streaming loader).
#pragma once

namespace phonesim {

struct DownloadState {};

}  // namespace phonesim
