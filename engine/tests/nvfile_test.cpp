/*
 * Tests the NV backup code. CNVChainDigest builds the check value, and CNVFile saves backups as
 * item lines of the form "id = v,v,...," followed by an ONVID check line with the save time. The
 * tests also cover load-time verification, item-list parsing, ESN/MEID reading, and the notices
 * posted on failure. The helpers build items, item lines and correctly signed backup texts. A
 * CNVFile keeps a loaded item only for ids that an earlier LoadStruct defined, so each load test
 * defines its ids first.
 */
#include "engine/common/nvfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <regex>

#include "engine/common/downloadparam.h"
#include "engine/common/nvdigest.h"
#include "platform/notify.h"
#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"

namespace {

using Data = std::vector<BYTE>;

// Builds a full item of kNvItemSize bytes with head at the front and zeros after it, so {255, 1}
// gives 255, 1 and then zeros.
Data Bytes128(std::initializer_list<BYTE> head) {
  Data d(kNvItemSize, 0);
  std::copy(head.begin(), head.end(), d.begin());
  return d;
}

std::string ReadText(const std::string& path) {
  std::string bytes;
  testsupport::ReadFile(path, bytes);
  return bytes;
}

// A backup file text with a valid check line after the given lines.
std::string Signed(const std::vector<std::string>& lines, const std::string& after = "") {
  // Each line is digested without its line end. The check line and the after text are outside the
  // digest, so anything placed after the check line is not covered by it.
  CNVChainDigest digest;
  std::string text;
  for (const auto& l : lines) {
    digest.AddLine(l);
    text += l + "\r\n";
  }
  return text + "ONVID:" + digest.Text() + ",Save time:2024/1/2 3:4:5\r\n" + after;
}

// Writes exactly kNvItemSize values, each followed by a comma including the last, so ItemLine(7,
// {}) is "7 = 0,0,...,0,". No line end is added.
std::string ItemLine(int id, std::initializer_list<int> head) {
  std::string line = std::to_string(id) + " = ";
  size_t n = 0;
  for (int v : head) line += std::to_string(v) + ",", ++n;
  for (; n < kNvItemSize; ++n) line += "0,";
  return line;
}

// With no data, or only an empty line, the text is sixteen " 0" pairs, one per zero byte. The ESN
// value below is a fixed expected result that GoldenCheckValues checks again through a saved file.
TEST(NvChainDigest, GoldenValuesAndPieces) {
  CNVChainDigest empty;
  EXPECT_EQ(empty.Text(), " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  empty.AddLine("");
  EXPECT_EQ(empty.Text(), " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");

  CNVChainDigest esn;
  esn.AddLine(ItemLine(0, {120, 86, 52, 18}));
  EXPECT_EQ(esn.Text(), "1fbdce516ad85569f62aca1dbeff10cf");

  // A 100-character line is digested as 48, 48 and 4 bytes.
  std::string line;
  // Builds the letters a to z, repeated until the line has 100 characters.
  for (int i = 0; i < 100; ++i) line += static_cast<char>('a' + i % 26);
  CNVChainDigest whole, pieces;
  whole.AddLine(line);
  pieces.AddLine(line.substr(0, 48));
  pieces.AddLine(line.substr(48, 48));
  pieces.AddLine(line.substr(96));
  EXPECT_EQ(whole.GetValue(), pieces.GetValue());
  CNVChainDigest other;
  other.AddLine(line.substr(0, 99) + "!");
  // Changing only the last character changes the value, so the final 4-byte piece is digested too.
  EXPECT_NE(whole.GetValue(), other.GetValue());

  // The line length is counted in 16 bits.
  CNVChainDigest wrapped, head;
  // 65536 + 5 = 65541 characters. Counted in 16 bits, that length wraps to 5, the same as "qqqqq".
  wrapped.AddLine(std::string(65536 + 5, 'q'));
  head.AddLine("qqqqq");
  EXPECT_EQ(wrapped.GetValue(), head.GetValue());
}

// Each byte is printed as "%2x", so a value under 16 gets a leading blank instead of a zero (0x0a
// gives " a"). Sixteen bytes make 32 characters.
TEST(NvChainDigest, TextPadsWithBlanks) {
  CNVChainDigest d;
  d.AddLine("x");
  std::string text = d.Text();
  ASSERT_EQ(text.size(), 32u);
  for (size_t i = 0; i < 16; ++i) {
    char expect[3];
    std::snprintf(expect, sizeof expect, "%2x", d.GetValue()[i]);
    EXPECT_EQ(text.substr(2 * i, 2), expect);
  }
}

// SetUp drains notices left by earlier code, so each test sees only the notices it caused. dir is
// declared before appDir so the program folder is set to a folder that already exists, and the
// bare list names given to LoadStruct are files written into dir.
class NvFileTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::TakeUnshownNotices(); }
  // Takes and clears the pending notices, keeping only their text.
  std::vector<std::string> Notices() {
    std::vector<std::string> texts;
    for (auto& n : plat::TakeUnshownNotices()) texts.push_back(n.text);
    return texts;
  }
  // A list file defining the given ids as "ITEM_<id>".
  void DefineItems(CNVFile& nv, std::initializer_list<int> ids) {
    std::string text;
    // One READWRITE definition with a single BYTE field for each id, with CRLF line ends.
    for (int id : ids) text += "ITEM_" + std::to_string(id) + "," + std::to_string(id) + ",READWRITE,<v>BYTE,\r\n";
    dir.Write("items.ovd", text);
    ASSERT_TRUE(nv.LoadStruct("items.ovd"));
  }
  testsupport::TempDir dir;
  testsupport::ScopedAppDir appDir{dir.Path()};
};

// Items are set out of id order but must be saved in ascending order (0, 7, 20). An all-zero item
// is still written out in full.
TEST_F(NvFileTest, SavedBackupFormat) {
  CNVFile nv;
  Data zero(kNvItemSize, 0), esn = Bytes128({120, 86, 52, 18}), rf = Bytes128({255, 1});
  nv.SetItem(20, rf.data());
  nv.SetItem(0, esn.data());
  nv.SetItem(7, zero.data());
  Data later = Bytes128({9});
  nv.SetItem(7, later.data());  // the first value of an id stays
  std::string path = dir / "b.qnv";
  ASSERT_TRUE(nv.SaveBackup(path));
  std::string text = ReadText(path);
  // The second value set for id 7 does not appear here, which shows the first value was kept.
  std::string expected = ItemLine(0, {120, 86, 52, 18}) + "\r\n" + ItemLine(7, {}) + "\r\n" + ItemLine(20, {255, 1}) + "\r\n";
  ASSERT_EQ(text.substr(0, expected.size()), expected);
  std::string zeros;
  for (size_t i = 0; i < kNvItemSize; ++i) zeros += "0,";
  EXPECT_NE(text.find("7 = " + zeros + "\r\n"), std::string::npos);
  std::string check = text.substr(expected.size());
  // The check value is 32 characters of hex or blanks. The save time has no leading zeros, so hour
  // 0 is written as "0".
  EXPECT_TRUE(std::regex_match(check, std::regex("ONVID:[ 0-9a-f]{32},Save time:[1-9][0-9]*/[1-9][0-9]?/[1-9][0-9]? "
                                                 "(0|[1-9][0-9]?):(0|[1-9][0-9]?):(0|[1-9][0-9]?)\r\n")))
      << check;
  // A successful save posts no notice.
  EXPECT_TRUE(Notices().empty());
}

// 39 characters are "ONVID:" (6), the 32-character digest and a comma. A file with no items gets
// the all-zero digest.
TEST_F(NvFileTest, GoldenCheckValues) {
  CNVFile empty;
  std::string path = dir / "empty.qnv";
  ASSERT_TRUE(empty.SaveBackup(path));
  EXPECT_EQ(ReadText(path).substr(0, 39), "ONVID: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0,");

  CNVFile esn;
  Data data = Bytes128({120, 86, 52, 18});
  esn.SetItem(0, data.data());
  ASSERT_TRUE(esn.SaveBackup(path));
  std::string text = ReadText(path);
  // The check value equals the chain digest of the item line alone, which ties the file format to
  // NvChainDigest's expected value.
  EXPECT_NE(text.find("\r\nONVID:1fbdce516ad85569f62aca1dbeff10cf,Save time:"), std::string::npos);
}

// Both an existing 0644 file and a newly created file must end up with mode 0600.
TEST_F(NvFileTest, BackupIsOwnerOnly) {
  std::string path = dir.Write("old.qnv", "x");
  ::chmod(path.c_str(), 0644);
  CNVFile nv;
  ASSERT_TRUE(nv.SaveBackup(path));
  ASSERT_TRUE(nv.SaveBackup(dir / "new.qnv"));
  for (const std::string& p : {path, dir / "new.qnv"}) {
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
  }
}

// Missing parent folders are not created. The save fails with exactly these two notices, in this
// order.
TEST_F(NvFileTest, SaveFailuresAreReported) {
  CNVFile nv;
  std::string path = dir / "missing/folder/b.qnv";
  EXPECT_FALSE(nv.SaveBackup(path));
  EXPECT_EQ(Notices(), (std::vector<std::string>{"can't Create the file [" + path + "].", "Can't open the file."}));
}

// Each case gets a fresh CNVFile with ids 0 and 5 defined. A load that passes verification keeps
// both items, and a failed load keeps none. The save time, empty lines, LF line ends and extra
// characters after the 32-character check value do not affect verification. An edited value, a
// removed line, an upper-cased check value, a missing check line or a shortened check value all
// fail it.
TEST_F(NvFileTest, VerifyOnLoad) {
  const std::string a = ItemLine(0, {120, 86, 52, 18}), b = ItemLine(5, {1, 2, 3});
  const std::string good = Signed({a, b});
  auto edit = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    // Replaces only the first occurrence of from in the good text.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    const char* what;
    std::string file;
    bool loads;
  };
  const Case cases[] = {
      {"as saved", good, true},
      {"a value edited", edit("5 = 1,2,3", "5 = 1,2,4"), false},
      {"a line removed", edit(a + "\r\n", ""), false},
      {"the save time edited", edit("2024/1/2 3:4:5", "1999/12/31 23:59:59"), true},
      {"an empty line before the check line", edit(b + "\r\n", b + "\r\n\r\n"), true},
      {"LF line ends", std::regex_replace(good, std::regex("\r\n"), "\n"), true},
      {"check value upper-cased", [&] {
         std::string t = good;
         size_t at = t.find("ONVID:") + 6;
         // Upper-cases only the 32 check characters after "ONVID:".
         for (size_t i = at; i < at + 32; ++i) t[i] = static_cast<char>(std::toupper(t[i]));
         return t;
       }(), false},
      {"no check line", a + "\r\n" + b + "\r\n", false},
      {"check value cut short", std::string(good).erase(good.find("ONVID:") + 6, 2), false},
      {"check value with more behind it", edit(",Save time", "00,Save time"), true},
  };
  for (const auto& c : cases) {
    std::string path = dir.Write("v.qnv", c.file);
    CNVFile nv;
    DefineItems(nv, {0, 5});
    EXPECT_EQ(nv.LoadBackup(path), c.loads) << c.what;
    std::vector<WORD> ids;
    std::vector<std::string> names;
    nv.GetBackupItems(ids, names);
    EXPECT_EQ(ids.size(), c.loads ? 2u : 0u) << c.what;
  }
}

// The lines for items 6 and 0 come after the check line. LoadBackup ignores them, so item 6 is not
// loaded, and ReadEsnMeidFromBackup ignores them too, so it finds no ESN.
TEST_F(NvFileTest, LoadStopsAtTheCheckLine) {
  std::string path = dir.Write("t.qnv", Signed({ItemLine(5, {1})}, ItemLine(6, {66}) + "\r\n" + ItemLine(0, {9}) + "\r\n"));
  CNVFile nv;
  DefineItems(nv, {0, 5, 6});
  ASSERT_TRUE(nv.LoadBackup(path));
  BYTE data[kNvItemSize];
  EXPECT_TRUE(nv.GetItem(5, data));
  EXPECT_FALSE(nv.GetItem(6, data));
  // 99 is only a starting value; the call's false result is what is checked.
  WORD id = 99;
  EXPECT_FALSE(nv.ReadEsnMeidFromBackup(path, data, id));
}

// Value parsing is shown with numbers: 300 keeps its low byte, 44; -1 becomes 255; " 7 " becomes
// 7; and "x" becomes 0. A value counts only when a comma follows it, so "6 = 1,2" loads only the
// 1. Id 12 is not defined and "no equals sign" has no "=", so both lines are skipped, yet they are
// still part of the digest.
TEST_F(NvFileTest, LoadedValuesAndItems) {
  std::string path = dir.Write(
      "t.qnv", Signed({"5 = 1,2,3", "5 = 300,-1, 7 ,x,", "6 = 1,2", "8 = 4,", "1943 = 1,2,3,4,5,6,7,", "12 = 9,",
                       "no equals sign"}));
  CNVFile nv;
  DefineItems(nv, {5, 6, 8, 1943});
  // Loading clears items set before the load, so id 6 ends up holding only the value from the
  // file.
  nv.SetItem(6, Bytes128({42}).data());  // dropped by the load
  ASSERT_TRUE(nv.LoadBackup(path));
  BYTE data[kNvItemSize];
  ASSERT_TRUE(nv.GetItem(5, data));  // the later line of an id replaces the earlier
  // 300 & 0xFF = 44 and -1 gives 255; the byte after 7 is the 0 read from "x".
  EXPECT_EQ(Data(data, data + kNvItemSize), Bytes128({44, 255, 7, 0}));
  ASSERT_TRUE(nv.GetItem(6, data));  // "2" has no comma after it
  EXPECT_EQ(Data(data, data + kNvItemSize), Bytes128({1}));
  EXPECT_FALSE(nv.GetItem(12, data));    // not defined
  EXPECT_FALSE(nv.GetItem(1943, data));  // MEID not supported
  EXPECT_TRUE(nv.GetMEIDNotSupported());
  // The vectors start non-empty to show that GetBackupItems replaces their contents instead of
  // appending. The result is in ascending id order, with names taken from the list file.
  std::vector<WORD> ids{77};
  std::vector<std::string> names{"x"};
  nv.GetBackupItems(ids, names);
  EXPECT_EQ(ids, (std::vector<WORD>{5, 6, 8}));
  EXPECT_EQ(names, (std::vector<std::string>{"ITEM_5", "ITEM_6", "ITEM_8"}));

  // With SetMEIDFlag(true), the MEID item 1943 loads like any other item and the not-supported
  // flag stays clear.
  CNVFile meid;
  DefineItems(meid, {1943});
  meid.SetMEIDFlag(true);
  ASSERT_TRUE(meid.LoadBackup(path));
  EXPECT_FALSE(meid.GetMEIDNotSupported());
  ASSERT_TRUE(meid.GetItem(1943, data));
  EXPECT_EQ(Data(data, data + kNvItemSize), Bytes128({1, 2, 3, 4, 5, 6, 7}));
}

// No ids are defined and the check line is invalid, yet the read succeeds: this path neither
// verifies the file nor needs definitions. The file has both an MEID line and an ESN line, and the
// MEID id and value are returned.
TEST_F(NvFileTest, ReadEsnMeidWithoutVerifying) {
  BYTE data[kNvItemSize];
  WORD id = 0;
  CNVFile nv;  // nothing defined
  std::string path = dir.Write("e.qnv", "5 = 1,\r\n1943 = 0,0,1,2,3,4,5,\r\n0 = 8,\r\nONVID:bad,Save time:x\r\n");
  ASSERT_TRUE(nv.ReadEsnMeidFromBackup(path, data, id));
  EXPECT_EQ(id, kNvItemMeid);
  EXPECT_EQ(Data(data, data + kNvItemSize), Bytes128({0, 0, 1, 2, 3, 4, 5}));
  // A file without an ESN or MEID line gives false and posts no notice.
  path = dir.Write("e.qnv", "5 = 1,\r\n");
  EXPECT_FALSE(nv.ReadEsnMeidFromBackup(path, data, id));
  EXPECT_TRUE(Notices().empty());
  std::string missing = dir / "none.qnv";
  // A missing file posts a notice from each of the two calls.
  EXPECT_FALSE(nv.ReadEsnMeidFromBackup(missing, data, id));
  EXPECT_FALSE(nv.LoadBackup(missing));
  EXPECT_EQ(Notices(), (std::vector<std::string>{"Can't open the file " + missing + ".", "Can't open the file."}));
}

// a.ovd mixes valid and invalid lines. "read_write" in lower case is accepted, "broken line" is
// skipped, the second definition of id 20 is ignored so "RF_CAL" is kept, and the line with a
// 4100-character name defines nothing, so id 30 is absent. b.ovd uses LF line ends. Its id 0 keeps
// the name from a.ovd, while id 1943 is added. Skipped lines post no notice; only the missing file
// does.
TEST_F(NvFileTest, ItemListFiles) {
  dir.Write("a.ovd",
            "NV_ESN_I,0,READWRITE,<esn>DWORD,\r\n"
            "RF_CAL,20,read_write,<gain>SIGNED_WORD,<offset>BYTE,\r\n"
            "broken line\r\n"
            "RF_CAL_AGAIN,20,READ,\r\n" +
                std::string(4100, 'x') + ",30,READ,\r\n");
  dir.Write("b.ovd", "OTHER_NAME,0,READ,\nMEID,1943,read,<m>BYTE,\n");
  CNVFile nv;
  std::vector<WORD> ids{1};
  std::vector<std::string> names{"kept"};
  nv.GetDefinedItems(ids, names);
  EXPECT_EQ(ids, (std::vector<WORD>{1}));  // nothing defined: untouched
  ASSERT_TRUE(nv.LoadStruct("a.ovd"));
  ASSERT_TRUE(nv.LoadStruct("b.ovd"));
  EXPECT_FALSE(nv.LoadStruct("none.ovd"));
  EXPECT_EQ(Notices(), (std::vector<std::string>{"Open NV struct file error!"}));
  nv.GetDefinedItems(ids, names);
  EXPECT_EQ(ids, (std::vector<WORD>{0, 20, 1943}));
  EXPECT_EQ(names, (std::vector<std::string>{"NV_ESN_I", "RF_CAL", "MEID"}));
}

// Access words map to 0 for read, 1 for write and 2 for read-write, in any letter case, and any
// other word fails the line. A line also fails without a third field. The id is read from its
// leading digits and kept in 16 bits, so 70000 becomes 70000 & 0xFFFF = 4464 and " 9x" becomes 9.
// Type words must be upper case, or the whole line fails. A field counts only when a comma ends
// it.
TEST(NvItemListLine, ParseRules) {
  struct Case {
    const char* line;
    bool parses;
    int id;
    int access;
    std::vector<int> types;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"NAME,12,READWRITE,<a>BYTE,<b>SIGNED_DWORD,", true, 12, 2, {NV_BYTE, NV_SIGNED_DWORD}, {"a", "b"}},
      {"NAME,12,read_write,", true, 12, 2, {}, {}},
      {"NAME,12,ReadOnly,<w>WORD,<s>SIGNED_WORD,<d>DWORD,<sb>SIGNED_BYTE,", true, 12, 0,
       {NV_WORD, NV_SIGNED_WORD, NV_DWORD, NV_SIGNED_BYTE}, {"w", "s", "d", "sb"}},
      {"NAME,12,write", true, 12, 1, {}, {}},
      {"NAME,70000,READ,", true, 70000 & 0xFFFF, 0, {}, {}},
      {"NAME, 9x,READ,", true, 9, 0, {}, {}},
      {"NAME,12,READ,<BYTE_LABEL>DWORD,", true, 12, 0, {NV_BYTE}, {"BYTE_LABEL"}},
      {"NAME,12,READ,<a>dword,", false, 0, 0, {}, {}},
      {"NAME,12,NONE,", false, 0, 0, {}, {}},
      {"NAME,12", false, 0, 0, {}, {}},
      {"NAME,12,READ,<open>BYTE", true, 12, 0, {}, {}},  // no comma after the field: no field
      {"NAME,12,READ,<a>BYTE,<b>", true, 12, 0, {NV_BYTE}, {"a"}},
      {"NAME,12,READ,<noclose BYTE,", true, 12, 0, {NV_BYTE}, {"noclose BYTE,"}},
  };
  for (const auto& c : cases) {
    std::string name;
    NVItemDef def;
    ASSERT_EQ(CNVFile::ParseStructLine(c.line, name, def), c.parses) << c.line;
    if (!c.parses) continue;
    EXPECT_EQ(name, "NAME") << c.line;
    EXPECT_EQ(def.id, c.id) << c.line;
    EXPECT_EQ(def.access, c.access) << c.line;
    EXPECT_EQ(def.fieldTypes, c.types) << c.line;
    EXPECT_EQ(def.fieldLabels, c.labels) << c.line;
  }
}

}  // namespace

namespace {

// The item lists that ship in the program folder.
TEST(ShippedItemLists, LoadWithoutIdentityItems) {
  // Drains notices so the check at the end sees only those from loading the lists.
  plat::TakeUnshownNotices();
  CNVFile nv;
  for (const char* list : {kRfItemList, kOrvoNvItemList, kQcnItemList}) EXPECT_TRUE(nv.LoadStruct(list)) << list;
  std::vector<WORD> ids;
  std::vector<std::string> names;
  nv.GetDefinedItems(ids, names);
  EXPECT_GE(ids.size(), 3u);
  // None of the shipped lists defines the ESN or MEID id, so these items do not come from the
  // lists.
  for (WORD id : ids) EXPECT_TRUE(id != kNvItemEsn && id != kNvItemMeid) << id;
  EXPECT_TRUE(plat::TakeUnshownNotices().empty());
}

}  // namespace
