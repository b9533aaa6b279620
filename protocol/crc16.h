// CRC-16/X.25, the frame check of the download and diagnostic protocols and
// of the configuration file's integrity line.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC of length bytes: polynomial 0x1021 reflected (0x8408), initial
// value 0xFFFF, final XOR 0xFFFF. It goes on the wire low byte first.
std::uint16_t CalcCRC16(const void* data, std::size_t length);
