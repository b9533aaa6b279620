// The main dialog and its file dialogs as an operator sees them at the fonts
// the set-up installs: no control clips its text, each file dialog shows its
// filter once, and a picture of each is kept in the build's artifacts/.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QtTest/QTest>

#include "app/qtcommon/testing/cliptext.h"
#include "app/qtcommon/testing/modal.h"
#include "app/qtcommon/testing/picture.h"
#include "dualtool/tests/window.h"

namespace {

using vantoreltest::Window;

void Keep(QWidget* w, const QString& name) {
  EXPECT_TRUE(KeepPicture(w, ARTIFACT_DIR, name)) << name.toStdString();
}

TEST(Windows, TheMainDialogClipsNoTextAndIsKeptAsAPicture) {
  Window w;
  w.Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.Dialog()));
  // Every control enabled, as with the modem side chosen.
  w.Click(1018);
  EXPECT_EQ(ClippedTexts(&w.Dialog()), QStringList());
  Keep(&w.Dialog(), "vantorel-main-window");
}

TEST(Windows, TheImageBrowseButtonsShowEachFilterOnce) {
  Window w;
  w.Open();
  const struct {
    int check, browse;
    const char* filter;
  } cases[] = {{1027, 1029, "file (*.mbn)"}, {1004, 1006, "file (*.img)"}, {1010, 1012, "file (*.img)"},
               {1007, 1009, "file (*.img)"}, {1030, 1032, "file (*.img)"}};
  ModalAnswerer cancel;
  bool kept = false;
  cancel.onShown = [&kept](QDialog* dialog) {
    if (!kept) Keep(dialog, "vantorel-file-dialog");
    kept = true;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.browse);
    cancel.fileDialogs.clear();
    w.Click(c.check);  // its Browse button is enabled with it
    w.Click(c.browse);
    ASSERT_EQ(cancel.fileDialogs.size(), 1u);
    EXPECT_EQ(cancel.fileDialogs[0].filters, QStringList{c.filter});
  }
}

}  // namespace
