// The simulated phone's own frame check: CRC-16/X.25, computed bit by bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace phonesim {

std::uint16_t FrameCheck(const std::uint8_t* data, std::size_t length);

}  // namespace phonesim
