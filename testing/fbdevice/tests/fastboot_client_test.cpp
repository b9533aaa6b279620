// The simulated device on TCP, driven by Debian's fastboot client: proves
// that it speaks the protocol as a real host expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "testing/fbdevice/tcp_adapter.h"
#include "testing/support/tempdir.h"

extern char** environ;

namespace {

// Walks each PATH entry, or "/usr/bin:/bin" when PATH is unset, and returns the first executable
// named fastboot, or an empty string when there is none. An empty entry has end equal to start and
// is skipped. The loop runs while start <= size so that the entry after the last colon is also
// tried.
std::string FindClient() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/fastboot";
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// status stays -1 when the spawn fails; otherwise it holds the raw waitpid status, so 0 means a
// normal exit with code 0.
struct ClientRun {
  int status = -1;
  std::string output;
};

// Runs the client with its output in a file; a client that has not ended
// after a minute is killed.
ClientRun RunClient(const std::string& client, const testsupport::TempDir& dir, std::vector<std::string> args) {
  std::string out = dir / "client.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Output goes to one file that is truncated on each run, so each ClientRun sees only its own
  // client's text.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // stderr is made a copy of stdout, so the checks below search everything the client printed in
  // one string.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // argv[0] is the client's own path.
  args.insert(args.begin(), client);
  std::vector<char*> argv;
  // These data() pointers stay valid because args is not changed again before the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ClientRun run;
  int rc = posix_spawn(&pid, client.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;

  std::mutex m;
  std::condition_variable cv;
  bool ended = false;
  // Waits up to 60 seconds for ended. If the time runs out, SIGKILL ends the client and the
  // blocked waitpid returns.
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return ended; })) ::kill(pid, SIGKILL);
  });
  ::waitpid(pid, &run.status, 0);
  {
    // ended is set under the lock, so the watchdog's predicate cannot miss it between its check
    // and its wait.
    std::lock_guard<std::mutex> lock(m);
    ended = true;
  }
  cv.notify_one();
  watchdog.join();
  testsupport::ReadFile(out, run.output);
  return run;
}

TEST(FbDeviceTcp, DebiansFastbootClientErasesFlashesQueriesAndReboots) {
  std::string client = FindClient();
  if (client.empty()) GTEST_SKIP() << "Debian's fastboot client is not installed (scripts/setup.sh installs it)";

  fbdevice::Device device;
  fbdevice::TcpServer server(device);
  ASSERT_TRUE(server.Start());
  // The serial form the client takes with -s, pointing at the server's own port on loopback.
  std::string target = "tcp:127.0.0.1:" + std::to_string(server.Port());
  testsupport::TempDir dir;
  // 150000 bytes drawn from a fixed seed of 7, so runs repeat. A transfer that cut, padded or
  // reordered the image would fail the byte comparison below.
  std::string image(150000, '\0');
  std::mt19937 random(7);
  for (char& c : image) c = static_cast<char>(random());
  std::string imagePath = dir.Write("boot.img", image);

  ClientRun erase = RunClient(client, dir, {"-s", target, "erase", "system"});
  EXPECT_EQ(erase.status, 0) << erase.output;
  EXPECT_NE(erase.output.find("Erasing 'system'"), std::string::npos) << erase.output;

  ClientRun flash = RunClient(client, dir, {"-s", target, "flash", "boot", imagePath});
  EXPECT_EQ(flash.status, 0) << flash.output;
  EXPECT_NE(flash.output.find("Writing 'boot'"), std::string::npos) << flash.output;

  ClientRun getvar = RunClient(client, dir, {"-s", target, "getvar", "product"});
  EXPECT_EQ(getvar.status, 0) << getvar.output;
  EXPECT_NE(getvar.output.find("product: simphone"), std::string::npos) << getvar.output;

  // A partition the device does not hold must make the client fail and print the device's message.
  ClientRun refused = RunClient(client, dir, {"-s", target, "erase", "nowhere"});
  EXPECT_NE(refused.status, 0) << refused.output;
  EXPECT_NE(refused.output.find("unknown partition"), std::string::npos) << refused.output;

  ClientRun reboot = RunClient(client, dir, {"-s", target, "reboot"});
  EXPECT_EQ(reboot.status, 0) << reboot.output;

  auto parts = device.Partitions();
  EXPECT_EQ(parts["system"].erases, 1);
  EXPECT_EQ(parts["boot"].flashes, 1);
  EXPECT_EQ(std::string(parts["boot"].data.begin(), parts["boot"].data.end()), image);
  // Exactly one download, of the image's size; erase, getvar and reboot download nothing.
  EXPECT_EQ(device.Downloads(), (std::vector<std::uint64_t>{image.size()}));
  EXPECT_EQ(device.Reboots(), 1);
  auto commands = device.Commands();
  // 000249f0 is 150000 written as eight hex digits: 2*65536 + 4*4096 + 9*256 + 15*16 = 150000.
  for (const char* c : {"erase:system", "download:000249f0", "flash:boot", "getvar:product", "reboot"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), c), commands.end()) << c;
  server.Stop();
}

}  // namespace
