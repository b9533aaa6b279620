// The Intel-HEX RAM loader of the streaming download: the file's data records
// become one image, written through the boot ROM at a base address that
// depends on the phone's MSM type, started, and greeted with the streaming
// hello.
#pragma once

#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "plugins/common/step_context.h"

namespace plugins {

// Appends the bytes of one line of an Intel-HEX file: only data records
// (type 00) give bytes, the count's hexadecimal pairs in order; the address,
// the checksum and every other record type are ignored. A data record that
// holds fewer valid pairs than its count gives the valid pairs before the
// first bad or missing one.
void ParseHexRecord(const char* line, std::vector<BYTE>& image);

// Reads every line of the file into one image; false when the file cannot
// be opened, is empty or yields no bytes (not Intel-HEX, or no data records).
bool ReadHexLoader(const std::string& path, std::vector<BYTE>& image);

// The loader's base address by the phone's MSM type name (exact comparison).
// withMsm7627: the multi-image plug-in also knows "MSM7627".
DWORD HexLoaderBase(const std::string& msmType, bool withMsm7627);

struct LoaderHello {
  std::string flashName;  // the flash device the loader reported
  DWORD largestBlock = 0; // its largest block size
};

// Writes the loader from path at base in chunks of at most 1017 bytes with
// DLWrite32, starts it and greets it. A file that yields no bytes fails
// with code 0 before anything goes to the phone. Events: 0, 1 (after each
// chunk), 2, 24, 31.
bool DownloadHexLoader(const StepContext& step, const std::string& path, DWORD base, LoaderHello& hello);

}  // namespace plugins
