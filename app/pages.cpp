#include "app/downloadexpage.h"
#include "app/downloadpage.h"
#include "app/isodownloadpage.h"
#include "app/mdownloadpage.h"
#include "app/nvpage.h"
#include "app/parvoview.h"
#include "app/savedownloadpage.h"

CPageDialog* NewPage(PageIndex which, QWidget* parent) {
  switch (which) {
    case kSinglePage: return new CDownloadPage(parent);
    case kNvPage: return new CNVPage(parent);
    case kMultiPage: return new CMDownloadPage(parent);
    case kExtendPage: return new CDownloadExPage(parent);
    case kIsoPage: return new CISODownloadPage(parent);
    case kSavePage: return new CSaveDownloadPage(parent);
    default: return nullptr;
  }
}
