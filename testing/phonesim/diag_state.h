// What the simulated phone keeps for its diagnostic side.
#pragma once

namespace phonesim {

struct DiagState {};

}  // namespace phonesim
