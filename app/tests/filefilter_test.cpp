// Filter texts as the language file may write them, as the file dialog's
// name filters: each filter once, its patterns in Qt's form.
#include "app/qtcommon/filefilter.h"

#include <gtest/gtest.h>

#include "app/qtcommon/testing/qtprint.h"

namespace {

TEST(FileFilter, ShowsEachFilterOnceInTheDialogsForm) {
  const struct {
    const char* text;
    const char* filters;
  } cases[] = {
      {"file(*.bin;*.mbn)|*.bin;*.mbn|", "file (*.bin *.mbn)"},
      {"All file(*.qnv)|*.qnv|", "All file (*.qnv)"},
      // A shown text without patterns keeps its words, parentheses included.
      {"Images|*.img|", "Images (*.img)"},
      {"Images (new)|*.img|", "Images (new) (*.img)"},
      // Several filters, and the patterns that are filtered on, not the ones
      // the text names.
      {"Loaders(*.hex)|*.hex;*.bin|All(*.*)|*.*|", "Loaders (*.hex *.bin);;All (*.*)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFilter(c.text), c.filters) << c.text;
}

}  // namespace
