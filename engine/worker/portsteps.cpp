// Opening, closing and reopening the port, and the AT texts written to it.
#include <algorithm>
#include <cstdio>
#include <string>

#include "diag/dmcmd.h"
#include "engine/worker/attext.h"
#include "engine/worker/downloadthread.h"
#include "engine/worker/restext.h"
#include "platform/serialport.h"
#include "platform/timing.h"
#include "protocol/dlcmd.h"

namespace {

constexpr DWORD kAtPauseMs = 500;
constexpr DWORD kReopenPauseMs = 7000;
constexpr int kReopenRetries = 5;

}  // namespace

// Tries retries+1 times. After each failed try with retries left, it waits max(0, 5 - retries) *
// 2500 + 500 ms, so starting from 5 the pauses are 500, 3000, 5500, 8000 and 10500 ms. Returns 1
// only when the port opened and both dl_ and dm_ took it.
int CDownloadThread::OpenPort(int baud, int retries, BYTE byteSize, BYTE parity) {
  if (!IsNullHandle(port_)) ClosePort();
  for (;;) {
    HANDLE port = plat::OpenSerialPort(portName_);
    if (port != INVALID_HANDLE_VALUE) {
      // Reads return at once with what is queued; the line runs at a
      // multiple of the given rate (four times in the main program).
      plat::SetPortLine(port, static_cast<DWORD>(baud) * portSettings_.lineRateFactor, byteSize, parity, 0);
      plat::PurgePort(port);
      port_ = port;
      if (!dl_ || !dm_) return 0;
      dl_->Attach(port_);
      dm_->Attach(port_);
      return 1;
    }
    if (retries <= 0) {
      Error(ResText(159));
      return 0;
    }
    plat::Sleep(static_cast<DWORD>(std::max(0, 5 - retries)) * 2500 + 500, stopEvent_);
    --retries;
  }
}

// Detaches both users before closing the handle, and nulling port_ lets OpenPort skip its close
// next time. While dl_ or dm_ is missing it returns 0 and leaves the port open.
int CDownloadThread::ClosePort() {
  if (!dl_ || !dm_) return 0;
  if (!IsNullHandle(port_)) {
    dl_->Detach();
    dm_->Detach();
    plat::CloseHandle(port_);
    port_ = nullptr;
  }
  return 1;
}

// Waits kReopenPauseMs between close and open, then opens at baud_ with 8 data bits and parity 0,
// allowing six tries.
int CDownloadThread::ReopenPort() {
  ClosePort();
  plat::Sleep(kReopenPauseMs, stopEvent_);
  return OpenPort(baud_, kReopenRetries, 8, 0);
}

int CDownloadThread::SendQcdmg() {
  WriteAtText(port_, stopEvent_, "AT$QCDMG\r", portSettings_.qcdmgPauseMs);
  return 1;
}

int CDownloadThread::SendAtIpr(int rate) {
  char text[32];
  std::snprintf(text, sizeof text, "AT+IPR=%ld\r", static_cast<long>(rate));
  WriteAtText(port_, stopEvent_, text, kAtPauseMs);
  return 1;
}

// Sets the rate as given, without the lineRateFactor that OpenPort applies.
int CDownloadThread::SetBaud(int rate) {
  plat::SetPortBaud(port_, static_cast<DWORD>(rate));
  return 1;
}

int CDownloadThread::RestoreBaud() {
  // The AT+IPR text goes out at the current rate before the host side switches; at 115200 nothing
  // is sent.
  if (baud_ != 115200) {
    SendAtIpr(baud_);
    SetBaud(baud_);
  }
  return 1;
}
