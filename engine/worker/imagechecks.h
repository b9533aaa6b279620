// Checks of app and boot images before a download: the image id in the
// trailer, the word sum, the marker text, and the software versions that
// cannot be updated.
//
// Image trailer: the last 12 bytes hold three little-endian u32 values A, B
// and C; C is the checksum word. At file offset B - A (unsigned 32-bit) lies
// a header of two u16 values and the u32 image id.
#pragma once

#include <cstddef>
#include <string>

#include "platform/wintypes.h"

// Added to the word sum of an app image; whoever prepares images adds the
// same.
constexpr DWORD kAppChecksumAddend = 0x3C5A96E1;

enum class ImageRead { Ok, CannotOpen, Broken };

// The image id of the trailer. CannotOpen when the file does not open;
// Broken when the file is too short or the header lies outside it.
ImageRead ReadImageTrailerId(const std::string& path, DWORD& id);

// The little-endian u32 words of all but the last 4 bytes, summed in pieces
// of at most 16384 bytes (1 to 3 bytes at the end of a piece that do not fill
// a word are left out), plus kAppChecksumAddend, must equal the last 4
// bytes. CannotOpen for a file that does not open or is empty; Broken for a
// file shorter than 4 bytes or a sum that does not match.
ImageRead CheckAppWordSum(const std::string& path);
// The word sum as the check computes it, for a file's bytes without its last
// word (to prepare images).
DWORD AppWordSum(const std::string& bytes);

// The 16-byte marker text "7QW2413RTP5,JM3K" (without its terminator).
extern const char kImageMarker[16];
// 1 when the file holds the marker, 0 when not, 2 for an empty path or a
// file that does not open. The file is read in blocks of kMarkerReadBlock
// bytes; a marker across the end of a block is found as well. The block is
// small, since each worker thread's allocator keeps what its search used,
// and large enough that the reads cost little next to the search.
constexpr std::size_t kMarkerReadBlock = std::size_t{64} << 10;
int ContainsMarker(const std::string& path);

// The app image's file name must carry the phone's product name when the
// product is one of the listed models, or when the match check is on.
bool IsModelMatchWanted(const std::string& productName, bool checkMatch);

// An MSM6085 phone whose version begins "KT" or "kt" with "270" or "680"
// first found at index 5 cannot be updated.
bool IsVersionRefused(const std::string& msmType, const std::string& swVersion);

// A new-boot phone with one of these versions (any case) is not flashed.
bool IsGatedVersion(const std::string& swVersion);
