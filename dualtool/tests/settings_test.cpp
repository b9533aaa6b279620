// Setting.ini: the first start, the round trip of every key, each Erase and
// Choice key read and saved alone, the order of the keys, and the service
// programming code stored protected for the user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "dualtool/spcprotect.h"
#include "dualtool/tests/window.h"
#include "platform/profile.h"

namespace {

using vantoreltest::Window;

// The order in which the first save writes the keys of section Setting; the first-start test
// compares the file's key list to it, so both the order and the count of keys are checked.
const std::vector<std::string> kKeyOrder = {
    "AppPath",    "AmssPath",  "BootPath",      "UserDataPath",  "SystemPath",  "RecoveryPath",
    "ChoiceApps", "ChoiceAmss", "ChoiceBoot",   "ChoiceUserData", "ChoiceSystem", "ChoiceRecovery",
    "EraseBoot",  "EraseAmss", "EraseRecovery", "EraseUserData", "EraseSystem", "EraseEFS",
    "SPC",        "BackupESN", "BackupRF",      "BackupOrvo"};

// Every check box of the page.
const int kBoxes[] = {1018, 1022, 1023, 1024, 1025, 1027, 1004, 1010, 1007, 1030, 1033, 1013, 1015, 1014, 1034};

// Every Erase and Choice key and its box.
using KeyBox = std::pair<const char*, int>;
// Each Erase or Choice key paired with the box the page reads it into and saves it from; the two
// per-key tests walk this table one entry at a time.
const KeyBox kKeyBoxes[] = {{"ChoiceApps", 1018},     {"ChoiceAmss", 1027},    {"ChoiceBoot", 1004},
                            {"ChoiceUserData", 1007}, {"ChoiceSystem", 1010},  {"ChoiceRecovery", 1030},
                            {"EraseBoot", 1013},      {"EraseAmss", 1033},     {"EraseRecovery", 1034},
                            {"EraseUserData", 1014},  {"EraseSystem", 1015},   {"EraseEFS", 1022}};

// A key with the keys it needs beside it, in the order of kKeyBoxes: the EFS
// box is kept only with the APPS box.
std::vector<KeyBox> WithWhatItNeeds(const KeyBox& one) {
  // EraseEFS is cleared on loading unless ChoiceApps is on, so its case also sets ChoiceApps:
  // {"EraseEFS", 1022} gives {{"ChoiceApps", 1018}, {"EraseEFS", 1022}}.
  if (one.second == 1022) return {kKeyBoxes[0], one};
  return {one};
}

// Sorted so the result compares equal to a sorted expectation whatever the order of kBoxes.
std::vector<int> Ticked(Window& w) {
  std::vector<int> ids;
  for (int id : kBoxes)
    if (w.Check(id)->isChecked()) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The raw text of Setting.ini, not what the page decoded from it.
std::string Stored(const Window& w, const char* key) { return plat::GetProfileString(w.SettingFile(), "Setting", key); }

// ASSERT_TRUE in a void helper returns only from the helper; the failure is still recorded and the
// calling test goes on.
void WriteSettings(const Window& w, const std::vector<std::pair<const char*, std::string>>& keys) {
  for (const auto& [key, value] : keys) ASSERT_TRUE(plat::WriteProfileString(w.SettingFile(), "Setting", key, value));
}

TEST(Settings, FirstStartHasEveryDefaultAndTheFirstSaveWritesEveryKeyInOrder) {
  Window w;
  w.Open();
  // The window's own folder has no Setting.ini yet, so nothing starts ticked.
  EXPECT_EQ(Ticked(w), std::vector<int>{});
  for (int id : {1020, 1026, 1028, 1005, 1011, 1008, 1031}) {
    EXPECT_TRUE(w.Edit(id)->text().isEmpty()) << id;
    EXPECT_FALSE(w.Edit(id)->isEnabled()) << id;
  }
  for (int id : {1021, 1022, 1023, 1024, 1025}) EXPECT_FALSE(w.Page().GetDlgItem(id)->isEnabled()) << id;
  // Destroying the dialog is what saves Setting.ini, so the file is checked only after it.
  w.Destroy();

  EXPECT_EQ(plat::GetProfileKeys(w.SettingFile(), "Setting"), kKeyOrder);
  for (const std::string& key : kKeyOrder) {
    // Path keys and SPC are text and start empty; every other key is a flag saved as 0.
    const bool text = key.find("Path") != std::string::npos || key == "SPC";
    EXPECT_EQ(Stored(w, key.c_str()), text ? "" : "0") << key;
  }
}

TEST(Settings, WhatTheOperatorChoseComesBackAtTheNextStartWithTheCodeProtected) {
  Window w;
  w.Open();
  // A real click, so the page reacts as it does to the operator.
  w.Click(1018);
  w.Type(1020, "/images/set/");
  w.Type(1026, "123456");
  for (int id : {1022, 1024, 1027, 1010, 1033, 1014}) w.Check(id)->setChecked(true);
  w.Type(1028, "/images/amss.mbn");
  w.Type(1011, "/images/system.img");
  w.Type(1031, "/images/recovery.img");  // its row is not chosen, but the path is kept
  w.Click(1004);  // takes the controls into the members; BOOT chosen
  w.Destroy();

  // The code must be stored with the AESGCM: prefix and without the typed digits.
  const std::string spc = Stored(w, "SPC");
  EXPECT_EQ(spc.rfind("AESGCM:", 0), 0u) << spc;
  EXPECT_EQ(spc.find("123456"), std::string::npos);
  std::string file;
  ASSERT_TRUE(testsupport::ReadFile(w.SettingFile(), file));
  // The whole file is searched too, so the digits stand under no other key.
  EXPECT_EQ(file.find("123456"), std::string::npos) << "the code never stands in the file in the clear";
  struct stat st {};
  // The key file lies under the test's own XDG_CONFIG_HOME, open to its owner only, and holds 32
  // bytes.
  ASSERT_EQ(::stat(w.KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);

  // Reopening reads Setting.ini again; the code comes back decrypted into both the page's values
  // and its edit.
  w.Open();
  vantorel::PageValues& v = w.Page().Values();
  EXPECT_EQ(v.spc, "123456");
  EXPECT_EQ(w.Edit(1026)->text(), "123456");
  EXPECT_EQ(w.Edit(1020)->text(), "/images/set/");
  EXPECT_EQ(w.Edit(1028)->text(), "/images/amss.mbn");
  EXPECT_EQ(w.Edit(1011)->text(), "/images/system.img");
  EXPECT_EQ(w.Edit(1031)->text(), "/images/recovery.img");
  for (int id : {1018, 1022, 1024, 1027, 1004, 1010, 1033, 1014}) EXPECT_TRUE(w.Check(id)->isChecked()) << id;
  for (int id : {1023, 1025, 1007, 1030, 1013, 1015, 1034}) EXPECT_FALSE(w.Check(id)->isChecked()) << id;
  EXPECT_TRUE(w.Edit(1028)->isEnabled());
  // A path edit is enabled only when its row is chosen: the AMSS row was ticked, the recovery row
  // was not, though its path was kept.
  EXPECT_FALSE(w.Edit(1031)->isEnabled());
}

// A key read into another key's box, or a box saved under another box's
// key, would erase or write the wrong partition; a round trip through the
// program's own save cannot see it.
TEST(Settings, EachEraseAndChoiceKeyReadAloneTicksOnlyItsOwnBox) {
  for (const KeyBox& one : kKeyBoxes) {
    SCOPED_TRACE(one.first);
    // A fresh folder for each key, so one case's file never feeds the next.
    testsupport::TempDir folder;
    std::string file = "[Setting]\n";
    std::vector<int> expected;
    for (const auto& [key, box] : WithWhatItNeeds(one)) {
      // Only the key under test and what it needs are written; every other key is missing and must
      // read as unticked.
      file += std::string(key) + "=1\n";
      expected.push_back(box);
    }
    std::sort(expected.begin(), expected.end());
    folder.Write("Setting.ini", file);
    // The window reads the hand-written file from this folder instead of a folder of its own.
    Window w(folder.Path());
    w.Open();
    EXPECT_EQ(Ticked(w), expected);
  }
}

TEST(Settings, EachBoxTickedAloneIsSavedUnderItsOwnKeyOnly) {
  for (const KeyBox& one : kKeyBoxes) {
    SCOPED_TRACE(one.first);
    Window w;
    w.Open();
    const std::vector<KeyBox> ticked = WithWhatItNeeds(one);
    for (const auto& [key, box] : ticked) w.Check(box)->setChecked(true);
    // Takes the boxes into the page's values before Destroy saves them.
    w.Page().UpdateData(true);
    w.Destroy();
    std::vector<std::string> stored, expected;
    for (const auto& [key, box] : kKeyBoxes) {
      // A key must read 1 only when its box was ticked: for EraseEFS, ChoiceApps and EraseEFS read
      // 1 and the other ten read 0.
      const bool on = std::any_of(ticked.begin(), ticked.end(), [&](const KeyBox& t) { return t.second == box; });
      // Key and value in one string, so a failure names the key whose value is wrong.
      stored.push_back(std::string(key) + "=" + Stored(w, key));
      expected.push_back(std::string(key) + (on ? "=1" : "=0"));
    }
    EXPECT_EQ(stored, expected);
  }
}

TEST(Settings, WithoutTheModemSideTheModemOptionsAreClearedOnLoading) {
  Window w;
  // ChoiceApps off, with EFS erasing, a code and all three backups on: loading must clear the
  // modem options and keep the app path.
  WriteSettings(w, {{"ChoiceApps", "0"}, {"EraseEFS", "1"}, {"SPC", "123456"}, {"BackupESN", "1"}, {"BackupRF", "1"},
                    {"BackupOrvo", "1"}, {"AppPath", "/images/set/"}});
  w.Open();
  const vantorel::PageValues& v = w.Page().Values();
  EXPECT_EQ(v.eraseEFS, 0);
  EXPECT_TRUE(v.spc.isEmpty());
  EXPECT_EQ(v.backupESN + v.backupRF + v.backupOrvo, 0);
  EXPECT_EQ(v.appPath, "/images/set/");
  EXPECT_FALSE(w.Check(1022)->isChecked());
}

TEST(Settings, APlainCodeOfAnEarlierVersionIsReadAndSavedBackProtected) {
  Window w;
  // A code stored in the clear, without the prefix.
  WriteSettings(w, {{"ChoiceApps", "1"}, {"SPC", "654321"}});
  w.Open();
  EXPECT_EQ(w.Edit(1026)->text(), "654321");
  // The save on destroy rewrites the code protected; the second open shows that the protected form
  // reads back as the same digits.
  w.Destroy();
  const std::string stored = Stored(w, "SPC");
  EXPECT_EQ(stored.rfind("AESGCM:", 0), 0u) << stored;
  w.Open();
  EXPECT_EQ(w.Edit(1026)->text(), "654321");
}

// Protected under another user's key, altered, or no code at all: empty.
TEST(Settings, ACodeThatCannotBeDecryptedReadsAsEmpty) {
  Window w;
  const std::string mine = vantorel::ProtectSpc("246810");
  // The window's own key works, so each case below fails because of its stored text alone.
  ASSERT_EQ(vantorel::UnprotectSpc(mine), "246810");
  std::string foreign;
  {
    testsupport::TempDir otherHome;
    // Another configuration home gives ProtectSpc another key file, so this value is protected
    // under a key this window does not use.
    testsupport::ScopedEnv other("XDG_CONFIG_HOME", otherHome.Path());
    foreign = vantorel::ProtectSpc("246810");
  }
  std::string altered = mine;
  // A character of the ciphertext (all its bits are data, unlike the last
  // one before the padding).
  char& c = altered[std::string("AESGCM:").size() + 20];
  // Swapping one base64 character for another keeps the text decodable but changes the ciphertext.
  c = c == 'A' ? 'g' : 'A';
  struct Case {
    const char* what;
    std::string stored;
  } cases[] = {
      {"another user's key", foreign},
      {"an altered text", altered},
      {"a cut text", mine.substr(0, mine.size() - 8)},
      {"not base64", "AESGCM:%%%%"},
      {"the prefix alone", "AESGCM:"},
      {"words", "hello"},
      {"seven digits", "1234567"},
      {"digits with a sign", "-12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ChoiceApps is on, so the code is not cleared because the modem side is off; only a failed
    // decryption can empty it.
    WriteSettings(w, {{"ChoiceApps", "1"}, {"SPC", c.stored}});
    w.Open();
    EXPECT_TRUE(w.Page().Values().spc.isEmpty()) << w.Page().Values().spc.toStdString();
    w.Destroy();
  }
}

TEST(Settings, TheKeyFileIsMadeOnceAndKeptForTheUser) {
  Window w;
  const std::string first = vantorel::ProtectSpc("111111");
  std::string key;
  // ProtectSpc made the key file on first use; it is read here and again after a second call to
  // show that the second call reuses it.
  ASSERT_TRUE(testsupport::ReadFile(w.KeyFile(), key));
  const std::string second = vantorel::ProtectSpc("111111");
  std::string keyAgain;
  ASSERT_TRUE(testsupport::ReadFile(w.KeyFile(), keyAgain));
  EXPECT_EQ(key, keyAgain);
  EXPECT_NE(first, second) << "every value has a nonce of its own";
  EXPECT_EQ(vantorel::UnprotectSpc(first), "111111");
  EXPECT_EQ(vantorel::UnprotectSpc(second), "111111");
  // Empty maps to empty both ways, so no code is stored as an empty value.
  EXPECT_EQ(vantorel::ProtectSpc(""), "");
  EXPECT_EQ(vantorel::UnprotectSpc(""), "");
}

}  // namespace
