/*
 * Runs the wizard: DoModal builds the pages once, chains each to the next and shows the first. It
 * also starts a device watch whose events reach the page with template id 1099. Escape, Enter and
 * the window system's close are ignored; only a close() from code, as the completion page's Finish
 * does, ends exec.
 */
#include "app/commondlg.h"

#include <QCloseEvent>
#include <algorithm>

#include "app/completedlg.h"
#include "app/devicewatch.h"
#include "app/qtcommon/dlu.h"
#include "app/licensedlg.h"
#include "app/noticedlg.h"
#include "app/uitext.h"
#include "app/updatedlg.h"

CCommonDlg::CCommonDlg(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont("Arial", 8));
  setFixedSize(DluX(336), DluY(224));
}

CCommonDlg::~CCommonDlg() { DestroyPages(); }

bool CCommonDlg::OnInitDialog() {
  // A second DoModal reuses the pages instead of building them again.
  if (initialised_) return true;
  initialised_ = true;
  CreatePages();
  LayoutPages();
  setWindowTitle(ResText(518));
  devices_ = std::make_unique<CDeviceWatch>([this](DWORD event) { OnDeviceChange(event); });
  return true;
}

int CCommonDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CCommonDlg::CreatePages() {
  pages_ = {new CLicenseDlg(this), new CNoticeDlg(this), new CUpdateDlg(this), new CCompleteDlg(this)};
}

void CCommonDlg::LayoutPages() {
  pageManager_.SetRect(rect());
  for (size_t i = 0; i < pages_.size(); ++i) {
    CMyDialog* page = pages_[i];
    // With the four pages the chain runs license, notice, update, completion, and the completion
    // page gets nullptr.
    page->SetNextPage(i + 1 < pages_.size() ? pages_[i + 1] : nullptr);
    pageManager_.AddPage(page, page->GetTemplateId(), this);
    pageManager_.CreatePage(page);
  }
  if (!pages_.empty()) ShowPage(pages_.front());
}

void CCommonDlg::ShowPage(CMyDialog* page) {
  if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) return;
  pageManager_.ShowPage(page);
}

LPARAM CCommonDlg::OnDeviceChange(WPARAM event) {
  // Any other device event is answered with 0 and not passed on.
  if (event != DBT_DEVNODES_CHANGED && event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return 0;
  auto* update = dynamic_cast<CUpdateDlg*>(FindPage(1099));
  return update ? update->OnDeviceChange(event) : 0;
}

CMyDialog* CCommonDlg::FindPage(UINT templateId) const {
  for (CMyDialog* page : pages_)
    if (page->GetTemplateId() == templateId) return page;
  return nullptr;
}

CMyDialog* CCommonDlg::CurrentPage() const {
  for (CMyDialog* page : pages_)
    if (page->HasWindow() && !page->isHidden()) return page;
  return nullptr;
}

void CCommonDlg::closeEvent(QCloseEvent* e) {
  // The window system's close is not offered (no system menu) and is not
  // taken: leaving goes through the exit box.
  if (e->spontaneous()) {
    e->ignore();
    return;
  }
  // QDialog's own done is called because reject() and accept() are overridden to do nothing; exec
  // then returns Rejected.
  QDialog::done(QDialog::Rejected);
  e->accept();
}

void CCommonDlg::DestroyPages() {
  // The watch is dropped before the pages, so no device event can be handed to a page that is
  // being deleted.
  devices_.reset();
  for (CMyDialog* page : pages_) {
    page->DestroyWindow();
    delete page;
  }
  pages_.clear();
}
