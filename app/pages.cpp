#include "app/downloadpage.h"
#include "app/parvoview.h"

CPageDialog* NewPage(PageIndex which, QWidget* parent) {
  switch (which) {
    case kSinglePage: return new CDownloadPage(parent);
    default: return nullptr;
  }
}
