#include "app/parvoview.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QToolButton>

#include "app/aboutdlg.h"
#include "app/qtcommon/dlu.h"
#include "app/icons.h"
#include "app/qtcommon/pagedialog.h"
#include "app/uitext.h"
#include "engine/common/appfolder.h"
#include "engine/common/configkeys.h"
#include "engine/common/inifile.h"

namespace {

struct TabInfo {
  int caption;  // text id
  int icon;     // icon resource
  int y;        // dialog units
  unsigned templateId;
};

// In PageIndex order: Single, NV, Multi, Extend, Save, ISO.
constexpr TabInfo kTabs[kPageCount] = {
    {131, 133, 2, 102}, {132, 131, 48, 103}, {217, 144, 94, 216},
    {257, 148, 140, 145}, {104, 160, 187, 1102}, {341, 149, 233, 1103},
};

// The order in which the pages are created.
constexpr PageIndex kCreateOrder[] = {kSinglePage, kNvPage, kMultiPage, kExtendPage, kIsoPage, kSavePage};
// The order in which they are destroyed.
constexpr PageIndex kDestroyOrder[] = {kSinglePage, kNvPage, kMultiPage, kExtendPage, kSavePage, kIsoPage};

const QColor kViewColour(55, 147, 181);

}  // namespace

CParvoView::CParvoView(QWidget* parent)
    : QWidget(parent), ini_(std::make_unique<CIniFile>(GetAppDir() + "config.ini")) {
  setFont(QFont("Arial", 8));
  setMinimumSize(DluX(474) / 2, DluY(302) / 2);
}

CParvoView::~CParvoView() { OnDestroy(); }

void CParvoView::OnInitialUpdate() {
  // The frame fits the form; start-up then shows it maximised.
  if (QWidget* frame = window(); frame != this) frame->resize(DluX(474), DluY(302));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kViewColour);
  setPalette(pal);

  for (int i = 0; i < kPageCount; ++i) {
    auto* b = new QToolButton(this);
    b->setText(ResText(kTabs[i].caption));
    b->setIcon(TabIcon(kTabs[i].icon));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // Drawn over the view's own background.
    b->setStyleSheet("QToolButton { background: transparent; border: none; }"
                     "QToolButton:hover { border: 1px solid rgb(200, 225, 235); }"
                     "QToolButton:pressed { border: 1px solid rgb(20, 60, 80); }");
    b->setGeometry(DluRect(2, kTabs[i].y, 66, 42));
    const auto which = static_cast<PageIndex>(i);
    connect(b, &QToolButton::clicked, this, [this, which] { pageManager_.ShowPage(pages_[which]); });
    tabs_[i] = b;
  }
  pageRect_ = QRect(QPoint(105, -2), QPoint(722 - 1, 452 - 1));
  CreatePages();
  SelectFirstPage();
  LayoutPages();
}

void CParvoView::CreatePages() {
  pageManager_.SetRect(pageRect_);
  for (PageIndex i : kCreateOrder) {
    pages_[i] = NewPage(i, this);
    if (!pages_[i]) continue;
    pageManager_.AddPage(pages_[i], kTabs[i].templateId, this);
    pageManager_.CreatePage(pages_[i]);
  }
}

void CParvoView::SelectFirstPage() {
  pages_value_ = ini_->ReadInt(cfg::kPages);
  const PageSelection sel = SelectPages(pages_value_, ini_->ReadInt(cfg::kSoftwareType));
  pageManager_.ShowPage(pages_[sel.first]);
  // A page this program does not offer has no tab button.
  for (int i = 0; i < kPageCount; ++i)
    if (tabs_[i]) tabs_[i]->setVisible(sel.tabVisible[i] && pages_[i]);
}

void CParvoView::LayoutPages() {
  if (!ini_) return;
  QRect r = rect();
  r.setLeft(PagesLeft(ini_->ReadInt(cfg::kPages), ini_->ReadInt(cfg::kSoftwareType)));
  if (r.width() < kPageMinWidth) r.setWidth(kPageMinWidth);
  for (PageIndex i : kDestroyOrder)
    if (pages_[i]) pages_[i]->setGeometry(r);
}

void CParvoView::OnDestroy() {
  for (PageIndex i : kDestroyOrder) {
    if (!pages_[i]) continue;
    pages_[i]->DestroyWindow();
    delete pages_[i];
    pages_[i] = nullptr;
  }
}

void CParvoView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayoutPages();
}

void CParvoView::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  menu.addAction("&About Parvo...", this, [this] { ShowAbout(); });
  menu.exec(e->globalPos());
}

void CParvoView::ShowAbout() {
  CAboutDlg dlg(this);
  dlg.exec();
}
