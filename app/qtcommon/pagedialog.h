// A page: a modeless child dialog. The object exists before its window;
// Create builds the window (its controls and its initialisation), and
// DestroyWindow ends it before the object is deleted.
#pragma once

#include <QWidget>

#include "app/qtcommon/msgtarget.h"

class CPageDialog : public QWidget, public CMsgTarget {
 public:
  explicit CPageDialog(QWidget* parent);
  ~CPageDialog() override;

  // Builds the window from the template with the given parent; false when it
  // exists already or the initialisation fails.
  bool Create(UINT templateId, QWidget* parent);
  bool HasWindow() const { return hasWindow_; }
  UINT TemplateId() const { return templateId_; }
  // The page's own destruction runs first, then the window is gone.
  void DestroyWindow();

 protected:
  virtual bool OnInitDialog() = 0;
  virtual void OnDestroy() {}
  // Enter and Escape never close or act on a page.
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  bool hasWindow_ = false;
  UINT templateId_ = 0;
};
