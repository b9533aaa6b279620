// What the end-to-end runs of the pages share: a program folder with the
// build's plug-ins, the simulated phone on COM7, pauses scaled down, and the
// main window, in which a row is started as a person does and run to its end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/mainframe.h"
#include "app/tests/progfolder.h"
#include "platform/timing.h"
#include "testing/phonesim/phonesim.h"
#include "testing/support/pattern.h"

class CDownloadPageBase;

using testsupport::Pattern;

class PageRun : public ::testing::Test {
 protected:
  PageRun();
  ~PageRun() override;

  // The simulated phone on COM7, set up by the test before it starts.
  bool StartPhone(const std::function<void(phonesim::PhoneModel&)>& setup = nullptr);
  // The main window, shown.
  CMainFrame& Frame();
  // Clicks the row's button and lets the window run until the row's worker
  // has started and ended again; false when that did not happen in a minute.
  bool RunRowToEnd(CDownloadPageBase* page, int row);

  TestProgramFolder folder;
  std::unique_ptr<phonesim::PhoneSim> sim;

 private:
  // Pauses run at a fiftieth of their length; waits for the phone keep theirs.
  plat::RealClock clock_{0.02, 1.0, 500};
  plat::ScopedTiming timing_{clock_};
  std::unique_ptr<CMainFrame> frame_;
};
