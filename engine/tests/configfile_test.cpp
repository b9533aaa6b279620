/*
 * Tests the FILECODE line of config.ini, from computing it for a text to checking a file's last
 * code line and stamping a fresh one, and then CIniFile's reads with defaults, its section listing
 * and its key-name buffer. The last test reads the config.ini in the program folder rather than a
 * temporary one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/common/appfolder.h"
#include "engine/common/configcode.h"
#include "engine/common/configkeys.h"
#include "engine/common/inifile.h"
#include "testing/support/tempdir.h"

namespace {

// The lines of a small release file and the code its maker publishes.
const char kSample[] = "[FUNCTION]\nSOFTWARETYPE=0\nBAUDRATE=1\n\n[INTERFACE]\nPAGES=0\nPORTTYPE=0\n";
const char kSampleCode[] = "FILECODE:9bc7";

// Turns each LF into CR LF, so that one sample text tests both line ends.
std::string Crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

TEST(ConfigFileCode, SampleGivesItsPublishedCodeWithEitherLineEnd) {
  EXPECT_EQ(ConfigFileCodeLine(kSample), kSampleCode);
  EXPECT_EQ(ConfigFileCodeLine(Crlf(kSample)), kSampleCode);
}

// From these cases: every line holding FILECODE: counts as a code line and stays out of the sum,
// only the last such line is compared, and the comparison is exact in case and blanks; blank lines
// and values do enter the sum.
TEST(ConfigFileCode, CheckComparesTheLastCodeLineExactly) {
  const std::string body = kSample;
  struct Case {
    const char* what;
    std::string text;
    bool pass;
  } cases[] = {
      {"code last", body + kSampleCode + "\n", true},
      {"code first, CR LF", Crlf(std::string(kSampleCode) + "\n" + body), true},
      {"no final line end", body + kSampleCode, true},
      {"upper-case digits", body + "FILECODE:9BC7\n", false},
      {"trailing blank", body + kSampleCode + " \n", false},
      {"no code line", body, false},
      {"an earlier wrong code line", body + "FILECODE:0000\n" + kSampleCode + "\n", true},
      {"a later wrong code line", body + kSampleCode + "\nFILECODE:0000\n", false},
      {"value holding the mark is a code line", body + kSampleCode + "\nNOTE=FILECODE:9bc7\n", false},
      {"value holding the mark stays out of the sum", "NOTE=FILECODE:x\n" + body + kSampleCode + "\n", true},
      {"extra empty line changes the code", body + "\n" + kSampleCode + "\n", false},
      {"changed value", "[FUNCTION]\nSOFTWARETYPE=3\nBAUDRATE=1\n\n[INTERFACE]\nPAGES=0\nPORTTYPE=0\n" +
                            std::string(kSampleCode) + "\n",
       false},
  };
  // One folder serves all cases; each writes over the same config.ini.
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    EXPECT_EQ(CheckConfigFileCode(dir.Write("config.ini", c.text)), c.pass) << c.what;
  }
  // A missing file and a folder named like one both fail the check.
  EXPECT_FALSE(CheckConfigFileCode(dir / "missing.ini"));
  EXPECT_FALSE(CheckConfigFileCode(dir.MakeDir("folder.ini")));
}

TEST(ConfigFileCode, StampReplacesCodeLinesAndKeepsTheLineEnd) {
  testsupport::TempDir dir;
  // Stamping drops both old code lines, including a last one with no line end, and appends the
  // computed line with the text's CR LF.
  std::string stamped = StampConfigFileCode(Crlf("FILECODE:0000\n" + std::string(kSample) + "FILECODE:ffff"));
  EXPECT_EQ(stamped, Crlf(std::string(kSample) + kSampleCode + "\n"));
  EXPECT_TRUE(CheckConfigFileCode(dir.Write("a.ini", stamped)));
  // A last line that ends in a lone CR keeps its content.
  stamped = StampConfigFileCode("[A]\nK=v\r");
  EXPECT_TRUE(CheckConfigFileCode(dir.Write("b.ini", stamped))) << stamped;
}

TEST(CIniFile, ReadsValuesAndDefaults) {
  testsupport::TempDir dir;
  // Section and key names match without case; APPFILE's 1500 characters come back cut to 1023, and
  // keys the file lacks give the defaults held in the cfg keys.
  CIniFile ini(dir.Write("config.ini", "[function]\nsoftwaretype=3\nAPPFILE=" + std::string(1500, 'x') + "\n"));
  EXPECT_EQ(ini.ReadInt(cfg::kSoftwareType), 3);
  EXPECT_EQ(ini.ReadInt(cfg::kAppSelect), 1);
  EXPECT_EQ(ini.ReadString(cfg::kAppFile), std::string(1023, 'x'));
  EXPECT_EQ(ini.ReadString(cfg::kQcsblhPath), "cfg_data");
  CIniFile missing(dir / "none.ini");
  EXPECT_EQ(missing.ReadInt(cfg::kIsoCheck), 1);
  // A missing file reads as all defaults; the three-text ReadString takes its default from the
  // call.
  EXPECT_EQ(missing.ReadString("MULTYPE", "MSM7627", "Unknown"), "Unknown");
}

TEST(CIniFile, SectionValuesAreDistinctNonEmptyInKeyOrder) {
  testsupport::TempDir dir;
  CIniFile ini(dir.Write("config.ini",
                         "[MSMTYPE]\n154=A,B\n155=\n156=A,B\n157=C\n158=c\n"
                         "[Other]\nx=1\n"));
  std::vector<std::string> values = {"stale"};
  // The stale entry is cleared; 155's empty value and 156's repeat of A,B are skipped, while C and
  // c both stay, so the duplicate test keeps case.
  EXPECT_EQ(ini.ReadSectionValues("msmtype", values), 3);
  EXPECT_EQ(values, (std::vector<std::string>{"A,B", "C", "c"}));
  EXPECT_EQ(ini.ReadSectionValues("Missing", values), 0);
  EXPECT_TRUE(values.empty());
}

TEST(CIniFile, KeyNamesBeyondTheListBufferAreNotSeen) {
  // 20 names of 99 characters take 2000 bytes with their NULs; the 21st
  // would end past the 2048-byte list.
  std::string text = "[S]\n";
  for (int i = 0; i < 21; ++i) {
    // 97 k's and a two-digit number give a 99-character name.
    std::string key = std::string(97, 'k') + (i < 10 ? "0" : "") + std::to_string(i);
    text += key + "=v" + std::to_string(i) + "\n";
  }
  testsupport::TempDir dir;
  CIniFile ini(dir.Write("config.ini", text));
  std::vector<std::string> values;
  EXPECT_EQ(ini.ReadSectionValues("S", values), 20);
  // v19 last shows that the 21st name, the one holding v20, is dropped.
  EXPECT_EQ(values.back(), "v19");
}

// The config.ini that the build lays into the program folder.
TEST(ShippedConfig, PassesItsCheckAndHoldsEverySectionWithTheDefaults) {
  const std::string path = GetAppDir() + "config.ini";
  ASSERT_TRUE(CheckConfigFileCode(path)) << path;
  CIniFile ini(path);
  const cfg::IntKey ints[] = {
      cfg::kSoftwareType, cfg::kAppSelect,   cfg::kBootSelect,  cfg::kBaudRate,   cfg::kEraseEfs,
      cfg::kEraseIso,     cfg::kBackupEsn,   cfg::kBackupRf,    cfg::kBackupOrvoNv, cfg::kBackupQcn,
      cfg::kCheckSum,     cfg::kNewBoot,     cfg::kCheckMatch,  cfg::kIsoSelect,  cfg::kPages,
      cfg::kPortType,     cfg::kAppCheck,    cfg::kAppCombo,    cfg::kAppButton,  cfg::kBootCheck,
      cfg::kBootCombo,    cfg::kBootButton,  cfg::kBaudRateBox, cfg::kEsnCheck,   cfg::kRfCheck,
      cfg::kOrvoNvCheck,  cfg::kQcnCheck,    cfg::kIsoCheck,
  };
  for (const auto& k : ints) {
    // The "missing" default tells an absent key apart from one that holds its default as decimal
    // text.
    EXPECT_EQ(ini.ReadString(k.section, k.key, "missing"), std::to_string(k.fallback)) << k.key;
  }
  for (const auto& k : cfg::kKestrinFiles) EXPECT_EQ(ini.ReadString(k.section, k.key, ""), k.fallback) << k.key;
  EXPECT_EQ(ini.ReadString(cfg::kQcsblhPath.section, cfg::kQcsblhPath.key, ""), cfg::kQcsblhPath.fallback);

  // Every phone-keyed section is there, and each MSM type the chip codes
  // name has a layout the readers know.
  std::vector<std::string> msmLists;
  ASSERT_GT(ini.ReadSectionValues(cfg::kMsmType, msmLists), 0);
  for (const char* section : {cfg::kNotGoToOffline, cfg::kTrustMode, cfg::kMulType, cfg::kMultiRamFile}) {
    std::vector<std::string> values;
    EXPECT_GT(ini.ReadSectionValues(section, values), 0) << section;
  }
  const std::vector<std::string> layouts = {"MultiImg10_1", "MultiImg10_2", "MultiImg10_3", "SecBoot20_1",
                                            "SecBoot20_2", "unknown"};
  for (const std::string& list : msmLists) {
    size_t start = 0;
    // Splits each list at commas; the <= bound also checks the empty piece after a trailing comma,
    // and the "none" default fails a name with no layout entry.
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      std::string msm = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      EXPECT_NE(std::find(layouts.begin(), layouts.end(), ini.ReadString(cfg::kMulType, msm, "none")),
                layouts.end())
          << msm;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  const int usb = ini.ReadInt(cfg::kIsUsbSize);
  // Each numbered USB type up to IsUSBSize must be non-empty, since an empty type drops the ports
  // its entry matches.
  for (int n = 1; n <= usb; ++n) {
    EXPECT_NE(ini.ReadString(cfg::kDeviceInfo, NumberedKey(cfg::kIsUsbType, n), ""), "") << n;
  }
}

}  // namespace
