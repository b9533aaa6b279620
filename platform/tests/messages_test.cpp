/*
 * Tests named message registration and the Mailbox queue. Messages posted from another thread
 * arrive in order with their parameters and sender, the wake-up callback runs on each post, and a
 * closed mailbox refuses posts.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(RegisterWindowMessage, OneIdPerName) {
  UINT a = plat::RegisterWindowMessage("WM_TEST_A");
  UINT b = plat::RegisterWindowMessage("WM_TEST_B");
  EXPECT_GE(a, 0xC000u);
  EXPECT_NE(a, b);
  // Registering a name again returns the same id, and an empty name gives 0.
  EXPECT_EQ(plat::RegisterWindowMessage("WM_TEST_A"), a);
  EXPECT_EQ(plat::RegisterWindowMessage(""), 0u);
}

TEST(Mailbox, DeliversInOrderWithTheSenderAndWakesTheReceiver) {
  plat::Mailbox box;
  std::atomic<int> wakeups{0};
  box.SetWakeup([&] { ++wakeups; });
  // Posts come from another thread while each Take blocks for up to 5000 ms, so the two messages
  // arrive in posting order.
  std::thread poster([&] {
    box.Post(1, 12, 0, 0xAA);
    box.Post(2, 12, 55, 0xAA);
  });
  auto first = box.Take(5000);
  auto second = box.Take(5000);
  poster.join();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, 1u);
  EXPECT_EQ(second->lParam, 55);
  EXPECT_EQ(second->wParam, 12u);
  EXPECT_EQ(second->sender, 0xAAu);
  // The callback given to SetWakeup ran once for each of the two posts.
  EXPECT_EQ(wakeups, 2);
  EXPECT_FALSE(box.TryTake());
}

TEST(Mailbox, AClosedMailboxDropsPosts) {
  plat::Mailbox box;
  box.Post(1, 0, 0);
  box.Close();
  // After Close, Post returns false, and the message queued before closing cannot be taken either.
  EXPECT_FALSE(box.Post(2, 0, 0));
  EXPECT_FALSE(box.TryTake());
  EXPECT_TRUE(box.IsClosed());
}

}  // namespace
