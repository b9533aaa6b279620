// Everything the simulated phone holds: identity, memory, flash, NV items.
// Each protocol side keeps its part; tests read it under PhoneSim::Lock().
#pragma once

#include "testing/phonesim/diag_state.h"
#include "testing/phonesim/download_state.h"

namespace phonesim {

struct PhoneModel {
  DiagState diag;
  DownloadState download;
};

}  // namespace phonesim
