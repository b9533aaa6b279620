// The fastboot download library: erases the chosen partitions of a phone in
// fastboot mode, downloads and flashes the chosen images, and reboots it.
// Every export runs on the caller's thread and returns when its work is done;
// everything it does is reported as text lines through the caller's log
// function. The exports are called by one thread at a time.
#pragma once

#include <string>

// The application-side download of one run. A flag is set when non-zero.
struct DownloadParamArm11 {
  int ChoiceBoot = 0;
  int ChoiceAmss = 0;
  int ChoiceUserData = 0;
  int ChoiceSystem = 0;
  int ChoiceRecovery = 0;
  int EraseBoot = 0;
  int EraseAmss = 0;
  int EraseRecovery = 0;
  int EraseUserData = 0;
  int EraseSystem = 0;
  std::string AmssPath;
  std::string BootPath;
  std::string UserDataPath;
  std::string SystemPath;
  std::string RecoveryPath;
};

// The caller's log function: a type, a printf-style format and its
// arguments. Types: 0 error, 1 success, 2 normal text, 3 heading. A line that
// an action begins ("erasing 'boot'... ") is finished by the next call
// ("OKAY\n" or "FAILED (...)\n").
typedef void (*LogFn)(int type, const char* format, ...);

extern "C" {

// Erases, downloads and flashes what the record chooses on the first fastboot
// device found, then reboots it. 1 when every action succeeded, else 0. The
// page is the caller's and is not read.
char Quarrin(void* page, const DownloadParamArm11& param, LogFn log);

// Whether a fastboot device is attached.
bool Arm11HasDevice(void* page, LogFn log);

// Sends a reboot to the first fastboot device found; false when none is.
bool Arm11Reset(void* page, LogFn log);

}  // extern "C"
