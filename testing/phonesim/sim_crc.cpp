/*
 * Computes the reflected CRC-16/X.25 one bit at a time: start at 0xFFFF, shift right with
 * polynomial 0x8408, then complement.
 */
#include "testing/phonesim/sim_crc.h"

namespace phonesim {

std::uint16_t FrameCheck(const std::uint8_t* data, std::size_t length) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0x8408) : crc >> 1;
  }
  return static_cast<std::uint16_t>(~crc);
}

}  // namespace phonesim
