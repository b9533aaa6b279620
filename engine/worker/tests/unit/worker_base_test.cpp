// What every worker shares: its messages, its texts and its port type.
#include <gtest/gtest.h>

#include "engine/common/workermessages.h"
#include "worker_fixture.h"

namespace workertest {
namespace {

using Lines = std::vector<std::string>;

TEST_F(WorkerFixture, MessagesCarryTheComNumberAndTheSender) {
  auto w = MakeWorker("COM12");
  w->Status("one");
  w->AddProgress(0.5);
  auto all = log.All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "STATUS");
  EXPECT_EQ(all[0].wParam, 12u);
  EXPECT_EQ(all[0].lParam, 0);
  EXPECT_EQ(all[0].text, "one");
  EXPECT_EQ(all[0].sender, reinterpret_cast<std::uintptr_t>(w.get()));
  EXPECT_EQ(all[1].name, "PROGRESS");
  EXPECT_EQ(all[1].lParam, 99);  // nothing planned yet
}

TEST_F(WorkerFixture, AWorkerWithoutOwnerPostsNothing) {
  auto w = std::make_shared<StepWorker>("COM3", "UART", nullptr);
  w->Status("quiet");
  EXPECT_EQ(w->GetStatusText(), "quiet");
  EXPECT_TRUE(log.All().empty());
}

TEST_F(WorkerFixture, PortTypesThatBeginWithUsbBecomeUsb) {
  EXPECT_EQ(std::make_shared<StepWorker>("COM3", "USB ORVO", nullptr)->DlType(), "USB");
  EXPECT_EQ(std::make_shared<StepWorker>("COM3", "UART", nullptr)->DlType(), "UART");
  // SetParams makes the run's download type the worker's.
  auto w = MakeWorker("COM3", "USB ORVO");
  EXPECT_EQ(w->DlType(), "");
}

}  // namespace
}  // namespace workertest
