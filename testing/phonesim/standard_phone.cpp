#include "testing/phonesim/standard_phone.h"

#include "testing/phonesim/diag_side.h"
#include "testing/phonesim/echo_side.h"

namespace phonesim {

void MakeStandardPhone(PhoneSim& sim) {
  // The protocol sides take these modes over as they are written.
  auto echo = std::make_shared<EchoSide>();
  for (Mode m : {Mode::Diag, Mode::BootRom, Mode::RamLoader, Mode::Streaming}) sim.Serve(m, echo);
  sim.Serve(Mode::Diag, std::make_shared<DiagSide>());
}

}  // namespace phonesim
