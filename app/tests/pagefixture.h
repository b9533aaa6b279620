// A download page in a window of its own, over ports that link to
// pseudo-terminals, with scripted workers.
#pragma once

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "app/downloadpage.h"
#include "app/listctrlex.h"
#include "app/mdownloadpage.h"
#include "app/qtcommon/testing/modal.h"
#include "app/tests/progfolder.h"
#include "app/tests/scriptedworker.h"
#include "testing/support/pty.h"

// A page whose workers are scripted workers of the page's worker class.
template <class Page, class WorkerBase>
class ScriptedPage : public Page {
 public:
  using Page::Page;
  using Page::WindowProc;
  using WorkerType = ScriptedWorkerT<WorkerBase>;
  std::vector<std::shared_ptr<WorkerType>> created;
  typename WorkerType::Body body;

 protected:
  std::shared_ptr<CDownloadThread> CreateWorker(const std::string& port, const std::string& type,
                                                const plat::MailboxPtr& owner) override {
    auto w = std::make_shared<WorkerType>(port, type, owner);
    w->SetBody(body);
    created.push_back(w);
    return w;
  }
};

using TestDownloadPage = ScriptedPage<CDownloadPage, CNormalDlThread>;
using TestMDownloadPage = ScriptedPage<CMDownloadPage, CNormalDlThread>;

// The program folder, the ports and the window of a page under test.
class PageBench {
 public:
  // ports: COM numbers linked to pseudo-terminals.
  PageBench(const ConfigKeys& keys, std::vector<int> ports, bool brokenConfig);
  ~PageBench();

  TestProgramFolder folder;
  QWidget window;

  CListCtrlEx* List() const { return base_->List(); }
  // Clicks the row's button as a person does, and lets the page handle it.
  void ClickRow(int row);
  // Start all, or the row's button; then waits for the workers' runs.
  void StartAndWait(bool startAll, int row);
  // Lets the page handle what was posted to it.
  void Flush();
  // Waits until every worker's run has ended.
  void WaitWorkers();
  // An image file in the program folder.
  std::string Image(const std::string& name);
  // Whether the text stands anywhere in the registry store's file.
  bool StoreHolds(const std::string& text) const;

 protected:
  // Builds the page's window and rows, and shows it.
  void Install(CDownloadPageBase* page, UINT templateId);

 private:
  CDownloadPageBase* base_ = nullptr;
  std::vector<std::unique_ptr<testsupport::PtyPair>> ptys_;
};

template <class Page, UINT kTemplateId>
class PageHarnessT : public PageBench {
 public:
  PageHarnessT(const ConfigKeys& keys, std::vector<int> ports, bool brokenConfig = false)
      : PageBench(keys, std::move(ports), brokenConfig) {}

  Page* page = nullptr;

  void Create() {
    page = new Page(&window);
    Install(page, kTemplateId);
  }
  std::shared_ptr<typename Page::WorkerType> Worker(int row) const {
    return std::dynamic_pointer_cast<typename Page::WorkerType>(page->Worker(row));
  }
  // Clicks the row's button and waits: what the row's worker was started
  // with. The test fails unless the row ran once, alone and without a word.
  RunRecord StartRowAlone(int row) {
    ModalAnswerer answers;
    ClickRow(row);
    WaitWorkers();
    EXPECT_TRUE(answers.boxes.empty()) << answers.Texts().join('|').toStdString();
    for (int other = 0; other < page->WorkerCount(); ++other) {
      if (other != row) {
        EXPECT_TRUE(Worker(other)->Records().empty()) << other;
      }
    }
    const std::vector<RunRecord> runs = Worker(row)->Records();
    EXPECT_EQ(runs.size(), 1u);
    return runs.empty() ? RunRecord{} : runs[0];
  }
};

using PageHarness = PageHarnessT<TestDownloadPage, 102>;
using MultiPageHarness = PageHarnessT<TestMDownloadPage, 216>;

// An image history of a page in the registry store: FILE00, FILE01, ...
void SetHistory(const std::string& key, const std::vector<std::string>& paths);
// A value of a page's key as the page reads it; "<none>" when it cannot.
std::string StoredValue(const std::string& key, const char* value);
