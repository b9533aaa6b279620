// Test data: bytes that differ from file to file (by seed) and from chunk to
// chunk within a file, so a chunk written at the wrong place shows.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

std::string Pattern(std::size_t size, unsigned seed);

}  // namespace testsupport
