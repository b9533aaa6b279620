// CMyDialog: a page of the update wizard. It paints its own background from
// the skin (the background strip stretched over the page, the side picture
// and the divider line), lets the controls of its see-through list show
// that background, and on every repaint lets its buttons take up the fresh
// background and refreshes its controls from its members (right after the
// event in hand). It knows the page
// that follows it.
#pragma once

#include <QPixmap>

#include "app/dlgcontrols.h"
#include "app/qtcommon/pagedialog.h"

class CMyDialog : public CPageDialog {
 public:
  CMyDialog(UINT templateId, QWidget* parent);
  ~CMyDialog() override;

  void SetNextPage(CMyDialog* next) { next_ = next; }
  CMyDialog* NextPage() const { return next_; }
  UINT GetTemplateId() const { return templateId_; }
  QWidget* GetDlgItem(int id) const { return controls_.Get(id); }
  bool IsTransparentControl(int id) const { return controls_.IsTransparent(id); }

  // Members to controls (save false) or controls to members (save true).
  void UpdateData(bool save) { DoDataExchange(save); }
  // Next: the wizard shows the following page.
  void OnNext();

 protected:
  // Page-specific pictures over the decorations.
  virtual void DrawExtraBitmaps(QPainter& p);
  // Lets the page's buttons take up the freshly painted background.
  virtual void UpdateButtons();
  // Adds the ids of the page's see-through controls to the list.
  virtual void InitTransparentControls();
  // The page's controls, as its template has them.
  virtual void CreateControls() = 0;
  virtual void DoDataExchange(bool save);

  // Lists the see-through controls, builds the controls and fills them from
  // the members. A page's own initialisation follows.
  bool OnInitDialog() override;
  void paintEvent(QPaintEvent* e) override;
  // Pages hear nothing posted to them unless they say otherwise.
  void WindowProc(const plat::Message&) override {}
  // Cancel before the update runs: the exit box; the wizard goes on where
  // it was when the box returns.
  void OnExitWizard();

  // The background as last painted (the page's whole area).
  const QPixmap& Background() const { return background_; }

  CDlgControls controls_;

 private:
  UINT templateId_;
  CMyDialog* next_ = nullptr;
  QPixmap background_;
  bool refreshQueued_ = false;
};
