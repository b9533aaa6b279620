// A phone with every protocol side the simulator has, as the program and the
// end-to-end tests use it.
#pragma once

#include "testing/phonesim/phonesim.h"

namespace phonesim {

void MakeStandardPhone(PhoneSim& sim);

}  // namespace phonesim
