// CCommonDlg: the update wizard. A modal window without a system menu that
// holds its four pages in a page container and shows one at a time: the
// license, the notice, the update and the completion page. There is no way
// back to an earlier page; the wizard ends by the completion page's Finish,
// or the program ends from its exit or failure box.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "app/pagemanager.h"
#include "platform/wintypes.h"

class CDeviceWatch;
class CMyDialog;

class CCommonDlg : public QDialog {
 public:
  explicit CCommonDlg(QWidget* parent = nullptr);
  // Destroys and deletes the pages (the update page stops its worker).
  ~CCommonDlg() override;

  // Builds the pages and shows the first; DoModal runs it once before the
  // wizard is shown.
  bool OnInitDialog();
  int DoModal();
  void CreatePages();
  void LayoutPages();
  // Shows a page of the wizard and hides the others; any other page is not
  // shown.
  void ShowPage(CMyDialog* page);
  // A device arrived, went or the device set changed: the update page
  // hears of it.
  LPARAM OnDeviceChange(WPARAM event);

  const std::vector<CMyDialog*>& Pages() const { return pages_; }
  CMyDialog* FindPage(UINT templateId) const;
  // The page shown now.
  CMyDialog* CurrentPage() const;

 protected:
  // Escape and Enter end nothing; closing comes only from Finish.
  void reject() override {}
  void accept() override {}
  void closeEvent(QCloseEvent* e) override;

 private:
  void DestroyPages();

  CPageManager pageManager_;
  std::vector<CMyDialog*> pages_;
  std::unique_ptr<CDeviceWatch> devices_;
  bool initialised_ = false;
};
