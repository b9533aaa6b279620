// The update wizard's pages driven as a person does: texts, buttons, the
// license acceptance, the exit box, the ports the update page sees.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/buttonst.h"
#include "app/tests/wizardfixture.h"
#include "app/wizardtext.h"
#include "engine/devices/devicemonitor.h"

namespace {

// Returns a placeholder instead of an empty string when the id names no label, button or plain
// edit, so a missing control fails the comparison visibly.
QString TextOf(const CMyDialog* page, int id) {
  QWidget* w = page->GetDlgItem(id);
  if (auto* label = dynamic_cast<QLabel*>(w)) return label->text();
  if (auto* button = dynamic_cast<QAbstractButton*>(w)) return button->text();
  if (auto* edit = dynamic_cast<QPlainTextEdit*>(w)) return edit->toPlainText();
  return "<no control>";
}

// Null when the control is missing or is not a button.
QAbstractButton* ButtonOf(const CMyDialog* page, int id) { return dynamic_cast<QAbstractButton*>(page->GetDlgItem(id)); }

TEST(Wizard, PagesShowTheirTextsAndOnlyTheLicensePageAtFirst) {
  WizardHarness h;
  h.Open();
  EXPECT_EQ(h.wizard->windowTitle(), "Orvo Parvo");
  // The same 504x364 that each page's geometry is checked against below.
  EXPECT_EQ(h.wizard->size(), QSize(504, 364));
  // With no close button and no system menu, the only way out is the pages' own Cancel.
  EXPECT_FALSE(h.wizard->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(h.wizard->windowFlags() & Qt::WindowSystemMenuHint);

  struct Text {
    UINT page;
    int id;
    const char* text;
  };
  // Control ids are per page: 1103 is NEXT on the notice page and BEGIN on the update page, and
  // 1105 differs on two pages too.
  const Text texts[] = {
      {150, 1098, "Welcome to use software of Orvo"},
      {150, 1099, "Please read the license."},
      {150, 1100, "I agree."},
      {150, 1101, "I do not agree."},
      {150, 1067, "NEXT"},
      {150, 1083, "CANCEL"},
      {1097, 1105, "Are you ready"},
      {1097, 1106, "Notice"},
      {1097, 1103, "NEXT"},
      {1097, 1083, "CANCEL"},
      {1099, 1029, "Insert the device, and click 'begin' to update."},
      {1099, 1028, "Updating, please wait..."},
      {1099, 1103, "BEGIN"},
      {1099, 1083, "CANCEL"},
      {1098, 1105, "COMPLETE"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.id);
    EXPECT_EQ(TextOf(h.wizard->FindPage(t.page), t.id), t.text);
  }
  // Each page's buttons: icon, and whether drawn over the background.
  struct Look {
    UINT page;
    int id;
    bool transparent;
    int hoverShade;
  };
  // Only the completion page's button is drawn over the background, and only it has a hover shade
  // (30).
  for (const Look& l : {Look{150, 1067, false, 0}, Look{150, 1083, false, 0}, Look{1097, 1103, false, 0},
                        Look{1099, 1103, false, 0}, Look{1098, 1105, true, 30}}) {
    auto* b = dynamic_cast<CButtonST*>(h.wizard->FindPage(l.page)->GetDlgItem(l.id));
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->IsDrawnTransparent(), l.transparent);
    EXPECT_EQ(b->HoverShade(), l.hoverShade);
  }

  const std::vector<CMyDialog*>& pages = h.wizard->Pages();
  ASSERT_EQ(pages.size(), 4u);
  const UINT templates[] = {150, 1097, 1099, 1098};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pages[i]->GetTemplateId(), templates[i]);
    // The pages form a chain in template order: 150, 1097, 1099, 1098. The last page's NextPage is
    // null.
    EXPECT_EQ(pages[i]->NextPage(), i < 3 ? pages[i + 1] : nullptr);
    EXPECT_EQ(pages[i]->geometry(), QRect(0, 0, 504, 364));
  }
  EXPECT_EQ(h.wizard->CurrentPage(), h.License());
  EXPECT_FALSE(h.License()->NextButton()->isEnabled());
  EXPECT_TRUE(h.License()->DisagreeRadio()->isChecked());
  EXPECT_FALSE(h.License()->AgreeRadio()->isChecked());
  EXPECT_TRUE(h.Update()->GetDlgItem(1029)->isVisibleTo(h.Update()));
  EXPECT_FALSE(h.Update()->GetDlgItem(1028)->isVisibleTo(h.Update()));
  EXPECT_EQ(h.Update()->ProgressBar()->value(), 0);
  EXPECT_EQ(h.Update()->ProgressBar()->maximum(), 100);

  // Escape ends nothing.
  QTest::keyClick(h.License()->NextButton(), Qt::Key_Escape);
  QTest::keyClick(h.wizard.get(), Qt::Key_Escape);
  EXPECT_TRUE(h.wizard->isVisible());
}

TEST(Wizard, NextFollowsTheLicenseChoiceAndARepaintKeepsIt) {
  WizardHarness h;
  h.Open();
  CLicenseDlg* license = h.License();
  h.Click(license->AgreeRadio());
  EXPECT_TRUE(license->NextButton()->isEnabled());
  // m_disagree holds the index of the checked radio: 0 for agree, 1 for disagree.
  EXPECT_EQ(license->m_disagree, 0);
  h.Click(license->DisagreeRadio());
  EXPECT_FALSE(license->NextButton()->isEnabled()) << "I do not agree. disables Next again";
  EXPECT_EQ(license->m_disagree, 1);
  // Clicking the disabled Next leaves the wizard on the license page.
  h.Click(license->NextButton());
  EXPECT_EQ(h.wizard->CurrentPage(), license);

  h.Click(license->AgreeRadio());
  // Covered and uncovered: the page repaints and refreshes from its members.
  h.wizard->hide();
  h.wizard->show();
  license->repaint();
  QApplication::processEvents();
  EXPECT_TRUE(license->AgreeRadio()->isChecked());
  EXPECT_FALSE(license->DisagreeRadio()->isChecked());
  EXPECT_TRUE(license->NextButton()->isEnabled());

  h.Click(license->NextButton());
  EXPECT_EQ(h.wizard->CurrentPage(), h.Notice());
  EXPECT_TRUE(license->isHidden());
  h.Click(ButtonOf(h.Notice(), 1103));
  EXPECT_EQ(h.wizard->CurrentPage(), h.Update());
  // Only a page of the wizard is shown.
  CLicenseDlg stranger(nullptr);
  // A page that is not among the wizard's Pages() is ignored: the current page does not change,
  // and nothing ends.
  h.wizard->ShowPage(&stranger);
  EXPECT_EQ(h.wizard->CurrentPage(), h.Update());
  EXPECT_TRUE(h.ends.codes.empty());
}

TEST(Wizard, LicenseAndReadmeComeFromTheProgramFolder) {
  WizardHarness h;
  h.folder.Write("License.txt", "First line\r\nsecond line\r\n");
  // Code page 936 bytes, as the shipped files are.
  h.folder.Write("Readme.txt", "\xC7\xEB\xD7\xA2\xD2\xE2");
  h.Open();
  // CR LF line ends arrive as LF.
  EXPECT_EQ(TextOf(h.License(), 1102), "First line\nsecond line\n");
  EXPECT_EQ(TextOf(h.Notice(), 1104), QString::fromUtf8("请注意"));
  auto* edit = dynamic_cast<QPlainTextEdit*>(h.License()->GetDlgItem(1102));
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  // A second harness without License.txt or Readme.txt shows both texts empty instead of failing.
  WizardHarness none;
  none.Open();
  EXPECT_EQ(TextOf(none.License(), 1102), "");
  EXPECT_EQ(TextOf(none.Notice(), 1104), "");
}

TEST(Wizard, CancelBeforeTheUpdateAsksAndOnlyOkEndsTheProgram) {
  struct Case {
    const char* name;
    int page;  // 0 license, 1 notice, 2 update
  } cases[] = {{"license", 0}, {"notice", 1}, {"update", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WizardHarness h;
    h.Open();
    if (c.page >= 1) {
      h.Click(h.License()->AgreeRadio());
      h.Click(h.License()->NextButton());
    }
    if (c.page == 2) h.Click(ButtonOf(h.Notice(), 1103));
    CMyDialog* page = h.wizard->CurrentPage();
    // Pages() is indexed in the same order as Case::page.
    ASSERT_EQ(page, h.wizard->Pages()[static_cast<size_t>(c.page)]);
    {
      // The first watcher is given the box's CANCEL id. The program must not end, and the wizard
      // must stay on the page it was on.
      BoxWatcher cancel(1083);
      h.Click(ButtonOf(page, 1083));
      ASSERT_EQ(cancel.seen.size(), 1u);
      const BoxSeen& box = cancel.seen[0];
      EXPECT_FALSE(box.fail);
      EXPECT_EQ(box.caption, "Orvo Parvo");
      EXPECT_EQ(box.texts.at(1108), "The oprator is not completed, it would not be updated,if you exit.");
      EXPECT_EQ(box.texts.at(1109), "Are you sure to exit?");
      EXPECT_EQ(box.texts.at(1082), "OK");
      EXPECT_EQ(box.texts.at(1083), "CANCEL");
      EXPECT_TRUE(h.ends.codes.empty());
      EXPECT_EQ(h.wizard->CurrentPage(), page) << "the wizard goes on where it was";
    }
    BoxWatcher ok(1082);
    h.Click(ButtonOf(page, 1083));
    ASSERT_EQ(ok.seen.size(), 1u);
    // OK ends the program with end code -1, the same code the failure box uses.
    EXPECT_EQ(h.ends.codes, std::vector<int>{-1});
  }
}

TEST(Wizard, BeginIsEnabledWhileADownloadPortExists) {
  WizardHarness h;
  h.Open();
  h.ToUpdatePage();
  CUpdateDlg* update = h.Update();
  EXPECT_FALSE(update->BeginButton()->isEnabled()) << "no phone connected";
  h.LinkPort(5);
  // Event 0x8001 returns 0 and leaves Begin unchanged. Arrival, remove-complete and
  // devnodes-changed each return 1, and each sets Begin from whether a download port exists.
  EXPECT_EQ(h.wizard->OnDeviceChange(0x8001), 0) << "not an event the page hears of";
  EXPECT_FALSE(update->BeginButton()->isEnabled());
  EXPECT_EQ(h.wizard->OnDeviceChange(DBT_DEVICEARRIVAL), 1);
  EXPECT_TRUE(update->BeginButton()->isEnabled());
  h.UnlinkPort(5);
  EXPECT_EQ(h.wizard->OnDeviceChange(DBT_DEVICEREMOVECOMPLETE), 1);
  EXPECT_FALSE(update->BeginButton()->isEnabled());
  h.LinkPort(6);
  EXPECT_EQ(h.wizard->OnDeviceChange(DBT_DEVNODES_CHANGED), 1);
  EXPECT_TRUE(update->BeginButton()->isEnabled());
}

}  // namespace

namespace {

// LoadWizardText reads at most 24576 bytes, stops at a zero byte and drops a character cut off by
// the limit. For example, 24574 'c' plus a two-character UTF-8 text keeps only 2 bytes of its
// first 3-byte character, so both are dropped. 24573 'e' plus two code page 936 characters keeps
// the first character and one byte of the second, so one is shown.
TEST(WizardText, FirstBytesUpToAZeroByteDecodedForDisplay) {
  const std::string gbk = "\xC7\xEB\xD7\xA2";  // two characters in code page 936
  const std::string utf8 = "\xE8\xAF\xB7\xE6\xB3\xA8";  // the same two in UTF-8
  const struct {
    const char* name;
    std::string bytes;
    QString shown;
  } cases[] = {
      {"longer than the limit", std::string(24576, 'a') + "TAIL", QString(24576, 'a')},
      {"exactly the limit", std::string(24576, 'b'), QString(24576, 'b')},
      {"a zero byte ends the text", std::string("before\0after", 12), "before"},
      {"UTF-8 cut inside its last character", std::string(24574, 'c') + utf8, QString(24574, 'c')},
      {"code page 936 cut between characters", std::string(24572, 'd') + gbk + "\xD2\xE2",
       QString(24572, 'd') + QString::fromUtf8("请注")},
      {"code page 936 cut inside its last character", std::string(24573, 'e') + gbk,
       QString(24573, 'e') + QString::fromUtf8("请")},
      {"CR LF line ends", "one\r\ntwo\r\n", "one\ntwo\n"},
  };
  TestProgramFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadWizardText(folder.Write("License.txt", c.bytes)), c.shown);
  }
  // A missing file gives an empty text instead of an error.
  EXPECT_EQ(LoadWizardText(folder.File("Missing.txt")), "");
}

}  // namespace
