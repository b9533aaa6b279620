// The download pages with their real workers and plug-ins, against the
// simulated phone on a pseudo-terminal: Start pressed as a person does, the
// row ends green with the phone's version, the image in the phone's flash.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <map>

#include "app/downloadexpage.h"
#include "app/isodownloadpage.h"
#include "app/listctrlex.h"
#include "app/mdownloadpage.h"
#include "app/parvoview.h"
#include "app/savedownloadpage.h"
#include "app/tests/pagerun.h"
#include "engine/common/registryvalues.h"
#include "engine/common/savedlcount.h"
#include "platform/registry.h"
#include "plugins/common/tests/multi_set.h"

namespace {

phonesim::Bytes Bytes(const std::string& s) { return phonesim::Bytes(s.begin(), s.end()); }

// The row ended green with the phone's version, and the page is idle again.
void ExpectSucceeded(CDownloadPageBase* page) {
  CListCtrlEx* list = page->List();
  EXPECT_EQ(list->GetItemText(0, kColStatus), "Download successfully!");
  EXPECT_EQ(list->GetCell(0, kColStatus)->text, RGB(0, 128, 0));
  EXPECT_EQ(list->GetCell(0, kColProgress)->progressPos, 100);
  EXPECT_EQ(list->GetItemText(0, kColVersion), "VX100A07");
  EXPECT_TRUE(list->GetCell(0, kColButton)->enabled);
  EXPECT_TRUE(page->StartAllButton()->isEnabled());
}

// The page shown through its tab button, with its one row on COM7.
template <class Page>
Page* OpenPage(CMainFrame& frame, PageIndex which) {
  frame.View()->TabButton(which)->click();
  auto* page = dynamic_cast<Page*>(frame.View()->Page(which));
  if (!page) return nullptr;
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->List()->GetItemCount(), 1);
  EXPECT_EQ(page->List()->GetItemText(0, kColPort), "COM7");
  return page;
}

TEST_F(PageRun, StartOnTheSingleDownloadPageFlashesTheSimulatedPhone) {
  const std::string app = Pattern(40000, 3);
  const std::string appPath = folder.Write("App/sample.bin", app);
  folder.Write("Ram/loader_UART.bin", Pattern(4097, 1));
  plat::RegistryStore().WriteValue(std::string(kRegDownloadPage) + "\\AppFileList", "FILE00", appPath);
  ASSERT_TRUE(StartPhone());

  auto* page = OpenPage<CDownloadPage>(Frame(), kSinglePage);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunRowToEnd(page, 0)) << page->List()->GetItemText(0, kColStatus).toStdString();
  ExpectSucceeded(page);
  auto lock = sim->Lock();
  EXPECT_EQ(sim->Model().download.nor.Read(0x20000, app.size()), Bytes(app));
}

// The chosen RAM loader lies outside the Ram folder, which is empty: the
// worker would find none of its own.
TEST_F(PageRun, TheExtendDownloadPageHandsTheChosenRamLoaderToItsWorker) {
  const std::string app = Pattern(30000, 4);
  const std::string appPath = folder.Write("App/sample.bin", app);
  const std::string loader = folder.Write("Loaders/my loader.bin", Pattern(4097, 1));
  plat::RegistryStore().WriteValue(std::string(kRegExDownloadPage) + "\\AppFileList", "FILE00", appPath);
  RegWriteString(kRegExDownloadPage, "RAMSELECT", "1");
  RegWriteString(kRegExDownloadPage, "Ram path", loader);
  ASSERT_TRUE(StartPhone());

  auto* page = OpenPage<CDownloadExPage>(Frame(), kExtendPage);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunRowToEnd(page, 0)) << page->List()->GetItemText(0, kColStatus).toStdString();
  ExpectSucceeded(page);
  auto lock = sim->Lock();
  EXPECT_EQ(sim->Model().download.nor.Read(0x20000, app.size()), Bytes(app));
}

// The ISO-Download page offers no tab button; shown as the view would show it.
TEST_F(PageRun, TheIsoDownloadPageWritesTheImageIntoTheIsoArea) {
  constexpr std::uint32_t kAreaStart = 0x800000, kWriteAddress = 0x801000;
  const std::string iso = Pattern(50000, 5);
  RegWriteString(kRegISODownloadPage, "path", folder.Write("images/cd.iso", iso));
  folder.Write("Ram/loader_UART.bin", Pattern(4097, 1));
  ASSERT_TRUE(StartPhone([&](phonesim::PhoneModel& m) {
    m.diag.isoStart = kAreaStart;
    m.diag.isoLength = 0x20000;
    m.diag.isoWriteAddress = kWriteAddress;
  }));

  CMainFrame& frame = Frame();
  EXPECT_FALSE(frame.View()->TabButton(kIsoPage)->isVisible());
  auto* page = dynamic_cast<CISODownloadPage*>(frame.View()->Page(kIsoPage));
  ASSERT_NE(page, nullptr);
  frame.View()->PageManager().ShowPage(page);
  ASSERT_TRUE(RunRowToEnd(page, 0)) << page->List()->GetItemText(0, kColStatus).toStdString();
  ExpectSucceeded(page);
  auto lock = sim->Lock();
  const auto& nor = sim->Model().download.nor;
  EXPECT_EQ(nor.Read(kWriteAddress, iso.size()), Bytes(iso));
  EXPECT_EQ(nor.Read(kAreaStart, 4), Bytes("ISO_"));
}

// A saved NOR image set in a folder chosen on the page, with the MEID saved
// before and written back after (under the default service code).
TEST_F(PageRun, TheSaveDownloadPageWritesTheSavedImageBetweenBackupAndRestore) {
  folder.WriteConfig({{"MSMTYPE/47", "MSM6800"}});
  const std::string image = Pattern(40000, 6);
  folder.Write("sets/phone one/phone_ram.bin", Pattern(4097, 1));
  folder.Write("sets/phone one/phone_save.bin", image);
  RegWriteString(kRegSaveDownloadPage, "path", folder.Dir() + "sets/phone one/");
  RegWriteString(kRegSaveDownloadPage, "BACKUPESN", "1");
  ASSERT_TRUE(StartPhone([](phonesim::PhoneModel& m) { m.download.bbinfo[2] = 0x40000; }));

  auto* page = OpenPage<CSaveDownloadPage>(Frame(), kSavePage);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(RunRowToEnd(page, 0)) << page->List()->GetItemText(0, kColStatus).toStdString();
  ExpectSucceeded(page);
  EXPECT_EQ(GetSaveDownloadCount(), 0);
  auto lock = sim->Lock();
  const auto& m = sim->Model();
  EXPECT_EQ(m.download.nor.Read(0, image.size()), Bytes(image));
  EXPECT_EQ(m.diag.nv.at(phonesim::kNvMeidItem).writes, 1);
  EXPECT_EQ(m.diag.spcRejected, 0) << "the default code opened the phone";
}

// The reduced Multi-Download page (PAGES 2, SOFTWARETYPE 2): only the list
// and Refresh, the folder from MULDIR. The phone reports no chip code, so
// its worker takes the page's Default MSM entry 0 and with it the set's
// layout and loader; the multi-image plug-in streams the set to the phone.
TEST_F(PageRun, TheReducedMultiDownloadPageStreamsAMultiImageSet) {
  folder.WriteConfig({{"INTERFACE/PAGES", "2"},
                      {"FUNCTION/SOFTWARETYPE", "2"},
                      {"FUNCTION/MULDIR", "m6085"},
                      {"FUNCTION/BAUDRATE", "1"},
                      {"MSMTYPE/154", "MSM6085, MSM6500"},
                      {"MULTYPE/MSM6085", "MultiImg10_2"},
                      {"MULTIRAMFILE/MSM6085", "ramloader6085, ramloader"}});
  const std::map<std::string, std::string> set = plugintest::MultiImageSet(Pattern);
  for (const auto& [name, bytes] : set) folder.Write("Mul/m6085/" + name, bytes);
  ASSERT_TRUE(StartPhone([](phonesim::PhoneModel& m) {
    m.diag.chipCode = 0;
    m.diag.buildText = "M6085 V2";
    m.download.hello.flashName = "K9F1G08";
    m.download.hello.blockSize = 4096;
    m.download.loaderMode = phonesim::Mode::Streaming;
  }));

  auto* page = dynamic_cast<CMDownloadPage*>(Frame().View()->Page(kMultiPage));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isVisible()) << "shown first";
  EXPECT_FALSE(page->DefaultMsmCombo()->isVisible());
  ASSERT_EQ(page->List()->GetItemCount(), 1);
  ASSERT_TRUE(RunRowToEnd(page, 0)) << page->List()->GetItemText(0, kColStatus).toStdString();
  EXPECT_EQ(page->List()->GetItemText(0, kColStatus), "Download successfully!");
  EXPECT_EQ(page->List()->GetCell(0, kColStatus)->text, RGB(0, 128, 0));
  EXPECT_EQ(page->List()->GetItemText(0, kColEsn), "a1000012345678");
  EXPECT_EQ(page->Worker(0)->GetFlashType(), "K9F1G08");
  auto lock = sim->Lock();
  const auto& d = sim->Model().download;
  EXPECT_EQ(d.partitionTable, Bytes(set.at("partition.mbn")));
  const phonesim::StreamedImage* amss = d.ImageOfType(5);
  ASSERT_NE(amss, nullptr);
  EXPECT_EQ(amss->Assembled(), Bytes(set.at("amss.mbn")));
}

}  // namespace
