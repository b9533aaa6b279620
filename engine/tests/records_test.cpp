/*
 * Tests the download records: the DownloadParam and NvParam defaults, and the default service code
 * taken from config.ini in the program folder. It also checks that an NvParam copy is independent
 * of its source, and that each worker message id is a distinct registered window message.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/common/downloadparam.h"
#include "engine/common/workermessages.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"
#include "platform/messages.h"

namespace {

// Expected defaults: 460800 baud, empty paths and strings, zero flags, and the factory service
// code.
TEST(DownloadRecords, Defaults) {
  DownloadParam d;
  EXPECT_EQ(d.baud, 460800);
  for (const std::string* s : {&d.appPath, &d.bootPath, &d.ramPath, &d.spare, &d.mulPath, &d.dlType})
    EXPECT_TRUE(s->empty());
  for (int flag : {d.eraseEFS, d.eraseISO, d.CHECKSUM, d.NEWBOOT, d.CHECKMATCH, d.trusted}) EXPECT_EQ(flag, 0);

  NvParam n;
  for (int flag : {n.backupESN, n.spare, n.backupRF, n.backupORVONV, n.backupQCN}) EXPECT_EQ(flag, 0);
  EXPECT_EQ(n.SPC, "739218");
}

// The default service code is a setting of config.ini; anything but six
// digits there leaves the factory code.
TEST(DownloadRecords, DefaultServiceCodeFromTheConfiguration) {
  // Only a DEFAULTSPC of exactly six digits under [FUNCTION] replaces the factory code. Five or
  // seven digits, a letter, or the key under another section all leave it.
  const struct {
    const char* config;
    const char* code;
  } cases[] = {
      {nullptr, "739218"},
      {"[FUNCTION]\nSOFTWARETYPE=0\n", "739218"},
      {"[FUNCTION]\nDEFAULTSPC=000000\n", "000000"},
      {"[FUNCTION]\nDEFAULTSPC=12345\n", "739218"},
      {"[FUNCTION]\nDEFAULTSPC=1234567\n", "739218"},
      {"[FUNCTION]\nDEFAULTSPC=12a456\n", "739218"},
      {"[INTERFACE]\nDEFAULTSPC=000000\n", "739218"},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    if (c.config) dir.Write("config.ini", c.config);
    testsupport::ScopedAppDir appDir(dir.Path());
    EXPECT_EQ(DefaultSPC(), c.code) << (c.config ? c.config : "no config.ini");
    // An NvParam built while the configuration applies takes the same code at construction.
    EXPECT_EQ(NvParam().SPC, c.code);
  }
}

// The copy keeps the values it was made with: later changes to a, including to its string, do not
// reach b.
TEST(DownloadRecords, CopiedByValue) {
  NvParam a;
  a.backupRF = 1;
  NvParam b = a;
  a.SPC = "000000";
  EXPECT_EQ(b.backupRF, 1);
  EXPECT_EQ(b.SPC, "739218");
}

// Each id must lie in the registered range from 0xC000 and equal a new registration of its own
// name. The set's size shows that no two names share an id.
TEST(WorkerMessages, RegisteredByName) {
  const std::pair<UINT, const char*> messages[] = {
      {WM_DETECTTHREAD_FOUNDPHONE, "WM_DETECTTHREAD_FOUNDPHONE"},
      {WM_DETECTTHREAD_NOPHONE, "WM_DETECTTHREAD_NOPHONE"},
      {WM_DETECTTHREAD_GETVERSION, "WM_DETECTTHREAD_GETVERSION"},
      {WM_DETECTTHREAD_GETTYPE, "WM_DETECTTHREAD_GETTYPE"},
      {WM_DOWNLOADTHREAD_GETESNMEID, "WM_DOWNLOADTHREAD_GETESNMEID"},
      {WM_DOWNLOADTHREAD_START, "WM_DOWNLOADTHREAD_START"},
      {WM_DOWNLOADTHREAD_END, "WM_DOWNLOADTHREAD_END"},
      {WM_DOWNLOADTHREAD_PROGRESS, "WM_DOWNLOADTHREAD_PROGRESS"},
      {WM_DOWNLOADTHREAD_STATUS, "WM_DOWNLOADTHREAD_STATUS"},
      {WM_DOWNLOADTHREAD_ERROR, "WM_DOWNLOADTHREAD_ERROR"},
      {WM_DOWNLOADTHREAD_SUCCESS, "WM_DOWNLOADTHREAD_SUCCESS"},
      {WM_DOWNLOADTHREAD_MEITNOTSUP, "WM_DOWNLOADTHREAD_MEITNOTSUP"},
      {WM_DOWNLOADTHREAD_WAIT, "WM_DOWNLOADTHREAD_WAIT"},
      {WM_DOWNLOADTHREAD_CONTINUE, "WM_DOWNLOADTHREAD_CONTINUE"},
      {WM_DOWNLOADTHREAD_GETFLASHTYPE, "WM_DOWNLOADTHREAD_GETFLASHTYPE"},
  };
  std::set<UINT> ids;
  for (const auto& [id, name] : messages) {
    EXPECT_GE(id, 0xC000u) << name;
    EXPECT_EQ(id, plat::RegisterWindowMessage(name)) << name;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), std::size(messages));
}

}  // namespace
