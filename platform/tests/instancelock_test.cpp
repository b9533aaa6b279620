/*
 * Tests the single-instance lock. A name can be held by only one holder at a time, different names
 * do not conflict, a killed holder's lock is released, and a link placed where the lock file goes
 * makes Acquire fail. The fixture points the lock folder at a fresh temporary folder through an
 * environment variable, so no two tests share lock files.
 */
#include "platform/instancelock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/support/scoped_env.h"
#include "testing/support/tempdir.h"

namespace {

struct InstanceLockTest : ::testing::Test {
  testsupport::TempDir dir;
  // Declared after dir because members are built in order, so the folder exists before the
  // variable is set to its path.
  testsupport::ScopedEnv lockDir{"PARVO_LOCK_DIR", dir.Path()};
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  using R = plat::InstanceLock::Result;
  plat::InstanceLock first, second;
  EXPECT_EQ(first.Acquire("Parvo"), R::Acquired);
  // Two InstanceLock objects in one process still refuse each other, and the refused one reports
  // that it holds nothing.
  EXPECT_EQ(second.Acquire("Parvo"), R::HeldElsewhere);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.Acquire("Other"), R::Acquired) << "names are separate";
  first.Release();
  EXPECT_EQ(second.Acquire("Parvo"), R::Acquired);
}

TEST_F(InstanceLockTest, LockOfAKilledProcessIsReleased) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child takes the lock, reports the outcome over the pipe and then pauses forever, so it
  // ends only when killed.
  if (child == 0) {
    plat::InstanceLock lock;
    char ok = lock.Acquire("Parvo") == plat::InstanceLock::Result::Acquired ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  char ok = 0;
  // Blocking on the pipe makes the parent go on only after the child holds the lock.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  plat::InstanceLock mine;
  EXPECT_EQ(mine.Acquire("Parvo"), plat::InstanceLock::Result::HeldElsewhere);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has returned, so the retry runs only after the child has ended.
  EXPECT_EQ(mine.Acquire("Parvo"), plat::InstanceLock::Result::Acquired);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(InstanceLockTest, LinkInPlaceOfTheLockFileIsNotFollowed) {
  const std::string target = dir / "elsewhere";
  ASSERT_EQ(::symlink(target.c_str(), plat::InstanceLockPath("Parvo").c_str()), 0);
  plat::InstanceLock lock;
  EXPECT_EQ(lock.Acquire("Parvo"), plat::InstanceLock::Result::Failed);
  // The link target must still not exist, so Acquire created nothing through the link.
  EXPECT_NE(::access(target.c_str(), F_OK), 0);
}

}  // namespace
