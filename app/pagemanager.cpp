#include "app/pagemanager.h"

#include "app/qtcommon/pagedialog.h"

void CPageManager::AddPage(CPageDialog* page, UINT templateId, QWidget* parent) {
  if (!page) return;
  entries_.push_back({page, templateId, parent});
}

const CPageManager::Entry* CPageManager::FindPage(const CPageDialog* page) const {
  for (const Entry& e : entries_)
    if (e.page == page) return &e;
  return nullptr;
}

void CPageManager::CreatePage(CPageDialog* page) {
  const Entry* e = FindPage(page);
  if (!e || page->HasWindow()) return;
  if (!page->Create(e->templateId, e->parent)) return;
  page->setGeometry(rect_);
  page->update();
}

int CPageManager::ShowPage(CPageDialog* page) {
  CreatePage(page);
  for (const Entry& e : entries_) {
    if (!e.page->HasWindow()) continue;
    e.page->setVisible(e.page == page);
  }
  return static_cast<int>(entries_.size());
}
