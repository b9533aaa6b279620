// The built library, loaded from the program folder by its exports' names,
// over the real USB backend of this machine.
#include <gtest/gtest.h>

#include "fastboot/quarrin.h"
#include "fastboot/tests/recorder.h"
#include "platform/dynlib.h"

namespace {

using quarrintest::LogLine;
using quarrintest::Lines;
using quarrintest::Record;

// The test leaves any real fastboot device untouched: when one is attached it skips before the
// run.
TEST(QuarrinLibrary, WithoutAFastbootDeviceTheRunEndsAtTheSearch) {
  HMODULE lib = plat::LoadAppLibrary("Quarrin.dll");
  ASSERT_NE(lib, nullptr) << plat::LastLibraryError();
  // Each export is cast to the signature declared in quarrin.h; a missing name gives null, which
  // the check below catches.
  auto quarrin = reinterpret_cast<char (*)(void*, const DownloadParamArm11&, LogFn)>(plat::GetProcAddress(lib, "Quarrin"));
  auto hasDevice = reinterpret_cast<bool (*)(void*, LogFn)>(plat::GetProcAddress(lib, "Arm11HasDevice"));
  auto reset = reinterpret_cast<bool (*)(void*, LogFn)>(plat::GetProcAddress(lib, "Arm11Reset"));
  ASSERT_TRUE(quarrin && hasDevice && reset);

  if (hasDevice(nullptr, Record)) {
    plat::FreeLibrary(lib);
    GTEST_SKIP() << "a fastboot device is attached to this machine; it is left alone";
  }
  Lines().clear();
  DownloadParamArm11 param;
  param.EraseUserData = 1;
  // Without a device, the run logs only its heading and the no-device error, and returns 0.
  EXPECT_EQ(quarrin(nullptr, param, Record), 0);
  EXPECT_EQ(Lines(), (std::vector<LogLine>{{3, "Arm11 Operation:"}, {0, "No Lumora Device!"}}));
  Lines().clear();
  EXPECT_FALSE(reset(nullptr, Record));
  EXPECT_EQ(Lines(), (std::vector<LogLine>{{0, "No Lumora Device!"}}));
  // The library is freed on the skip path and here.
  plat::FreeLibrary(lib);
}

}  // namespace
