// Serial ports, opened by their COM name through the port table.
//
// A port is opened raw (no echo, no software flow control, no CR/NL
// translation), without becoming the controlling terminal, and exclusively:
// a second open of a busy port fails. Any line rate can be set. Modem-line
// requests that a pseudo-terminal refuses are not errors.
//
// Every wait also watches a stop event (which wins when both are ready) and
// runs for IoTimeout() of the time asked (see timing.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/handle.h"

namespace plat {

enum class PortOpenError { None, NotFound, Busy, Failed };

// Opens "COMn" through the default port table; INVALID_HANDLE_VALUE on
// failure, with the reason in *error when given.
HANDLE OpenSerialPort(const std::string& comName, PortOpenError* error = nullptr);
// Opens a device path directly (used by the port table's users and tests).
HANDLE OpenSerialDevice(const std::string& devicePath, PortOpenError* error = nullptr);

// Line settings: byte size 5..8; parity 0 none, 1 odd, 2 even; stop bits
// 0 = one, 2 = two. DTR and RTS are raised; hardware and software flow
// control are off.
BOOL SetPortLine(HANDLE port, DWORD baud, BYTE byteSize = 8, BYTE parity = 0, BYTE stopBits = 0);
BOOL SetPortBaud(HANDLE port, DWORD baud);
// The line rate in force; 0 when unknown.
DWORD GetPortBaud(HANDLE port);

// Drops what is queued in both directions.
BOOL PurgePort(HANDLE port);
// Waits (at most 3000 ms) until what was written has left the port.
BOOL FlushPort(HANDLE port);

enum class IoResult { Ok, Timeout, Stopped, Failed };

// Writes all bytes before the deadline. Stopped when the stop event is set
// first; Failed on a hang-up or error. *written gets the count written.
IoResult WritePort(HANDLE port, const void* data, std::size_t length, DWORD timeoutMs, HANDLE stop,
                   std::size_t* written = nullptr);

// Waits until at least one byte can be read. A hang-up is Failed, at once.
IoResult WaitPortInput(HANDLE port, DWORD timeoutMs, HANDLE stop);

// Bytes queued for reading; -1 on failure.
long PortQueuedBytes(HANDLE port);

// Reads what is queued, at most length bytes, without waiting. 0 when
// nothing is queued; -1 on a hang-up or error.
long ReadPort(HANDLE port, void* buffer, std::size_t length);

}  // namespace plat
