/*
 * Gives each mode its own side instance, so the PhoneSim serves diagnostic, boot ROM, RAM loader
 * and streaming requests. Call it before Start, since sides must be set by then.
 */
#include "testing/phonesim/standard_phone.h"

#include "testing/phonesim/bootrom_side.h"
#include "testing/phonesim/diag_side.h"
#include "testing/phonesim/ramloader_side.h"
#include "testing/phonesim/streaming_side.h"

namespace phonesim {

void MakeStandardPhone(PhoneSim& sim) {
  sim.Serve(Mode::Diag, std::make_shared<DiagSide>());
  sim.Serve(Mode::BootRom, std::make_shared<BootRomSide>());
  sim.Serve(Mode::RamLoader, std::make_shared<RamLoaderSide>());
  sim.Serve(Mode::Streaming, std::make_shared<StreamingSide>());
}

}  // namespace phonesim
