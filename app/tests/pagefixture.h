// The Single-Download page in a window of its own, over ports that link to
// pseudo-terminals, with scripted workers.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app/downloadpage.h"
#include "app/listctrlex.h"
#include "app/tests/progfolder.h"
#include "app/tests/scriptedworker.h"
#include "testing/support/pty.h"

class TestDownloadPage : public CDownloadPage {
 public:
  using CDownloadPage::CDownloadPage;
  using CDownloadPage::WindowProc;
  std::vector<std::shared_ptr<ScriptedWorker>> created;
  ScriptedWorker::Body body;

 protected:
  std::shared_ptr<CDownloadThread> CreateWorker(const std::string& port, const std::string& type,
                                                const plat::MailboxPtr& owner) override {
    auto w = std::make_shared<ScriptedWorker>(port, type, owner);
    w->SetBody(body);
    created.push_back(w);
    return w;
  }
};

class PageHarness {
 public:
  // ports: COM numbers linked to pseudo-terminals.
  PageHarness(const ConfigKeys& keys, std::vector<int> ports, bool brokenConfig = false);
  ~PageHarness();

  TestProgramFolder folder;
  QWidget window;
  TestDownloadPage* page = nullptr;

  // Builds the page (its window and rows).
  void Create();
  CListCtrlEx* List() const { return page->List(); }
  std::shared_ptr<ScriptedWorker> Worker(int row) const;
  // Clicks the row's button as a person does, and lets the page handle it.
  void ClickRow(int row);
  // Lets the page handle what was posted to it.
  void Flush();
  // Waits until every worker's run has ended.
  void WaitWorkers();
  // An image file in the program folder.
  std::string Image(const std::string& name);

 private:
  std::vector<std::unique_ptr<testsupport::PtyPair>> ptys_;
};
