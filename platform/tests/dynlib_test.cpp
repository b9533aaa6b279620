/*
 * Tests that Windows library names map to shared-object file names and that library loading is
 * confined to the program folder. That folder comes from an environment override or, without one,
 * from the running program's own location. ScopedAppDir and ScopedEnv set or clear it only for the
 * scope of each block.
 */
#include "platform/dynlib.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/appdir.h"
#include "testing/support/scoped_env.h"

namespace {

// The extension is dropped whatever its letter case, and a name without one still gets the lib
// prefix and .so suffix.
TEST(DynLib, MapsWindowsLibraryNames) {
  EXPECT_EQ(plat::LibraryFileName("Pellik.dll"), "libPellik.so");
  EXPECT_EQ(plat::LibraryFileName("Corvex.DLL"), "libCorvex.so");
  EXPECT_EQ(plat::LibraryFileName("Tessan"), "libTessan.so");
}

TEST(DynLib, LoadsFromTheProgramFolderOnly) {
  testsupport::ScopedAppDir probes(PROBE_DIR);
  HMODULE lib = plat::LoadAppLibrary("DynProbe.dll");
  ASSERT_NE(lib, nullptr) << plat::LastLibraryError();
  auto answer = reinterpret_cast<int (*)()>(plat::GetProcAddress(lib, "ProbeAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(plat::GetProcAddress(lib, "NoSuchExport"), nullptr);
  EXPECT_TRUE(plat::FreeLibrary(lib));
  // LoadAppLibrary takes a bare name only; a name with a relative folder part is refused.
  EXPECT_EQ(plat::LoadAppLibrary("../tests/DynProbe.dll"), nullptr);
  EXPECT_EQ(plat::LoadLibraryPath("libDynProbe.so"), nullptr);  // relative: refused
  // Once the program folder points at a folder that does not exist, the same load fails, so no
  // other place is searched.
  testsupport::ScopedAppDir missing("/nonexistent");
  EXPECT_EQ(plat::LoadAppLibrary("DynProbe.dll"), nullptr);
}

// Without PARVO_APP_DIR (which ctest sets for every test) the folder is the
// running program's own, where config.ini and the plug-ins are looked for.
TEST(AppDir, EndsWithASeparator) {
  {
    testsupport::ScopedAppDir set("/opt/parvo");
    EXPECT_EQ(plat::GetProgramDir(), "/opt/parvo/");
  }
  // An empty override plus removing the variable makes GetProgramDir fall back to the test
  // binary's folder, compared after canonical resolves links.
  testsupport::ScopedAppDir byDefault("");
  testsupport::ScopedEnv noVariable("PARVO_APP_DIR");
  EXPECT_EQ(plat::GetProgramDir(), std::filesystem::canonical(TEST_PROGRAM_DIR).string() + "/");
}

}  // namespace
