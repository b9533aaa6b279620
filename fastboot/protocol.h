// The host side of the fastboot protocol: a command is one write of 1 to 64
// ASCII bytes; the device answers with statuses of at most 64 bytes whose
// first four bytes are INFO, OKAY, FAIL or DATA; a download sends its bytes
// after the device's DATA status and ends with a final status.
//
// A failure sets the last-error text before it returns -1. A failure that
// leaves the device unusable also releases the handle (UsbCleanup); a FAIL
// from the device or a command too large to send keeps it open.
#pragma once

#include <cstdint>

#include "fastboot/usb.h"

namespace quarrin {

constexpr unsigned kCommandMax = 64;
constexpr unsigned kAnswerSize = 64;  // answer buffers, terminator included

// The text of the last failure (at most 127 characters).
const char* LastErrorText();
void SetLastErrorText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads statuses up to the final one. 0 on OKAY (the text after the code
// into answer when given); the size a DATA status asks for when data is
// expected; -1 on failure.
std::int64_t CheckResponse(UsbHandle& usb, std::uint64_t maxSize, bool dataExpected, char* answer);

// Sends a command, and with data its data phase. The size the device asked
// for (which is the data's size) with data, else 0; -1 on failure.
std::int64_t SendCommand(const char* command, UsbHandle& usb, char* answer, const void* data,
                         std::uint64_t size);

// A command without data: 0 on OKAY, -1 on failure.
int RunCommand(const char* command, UsbHandle& usb);
// A command whose OKAY carries an answer (into a kAnswerSize buffer).
int RunQuery(const char* command, UsbHandle& usb, char* answer);

}  // namespace quarrin
