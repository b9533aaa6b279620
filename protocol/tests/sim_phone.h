// A CDLCmd attached to the simulated phone over a real pseudo-terminal, for
// end-to-end tests. The phone answers every request with the replies the
// test queued (ScriptSide) unless the test serves real sides; its fault
// table applies on top. I/O time-outs are recorded and cut to 300 ms, so a
// test can tell which time-out a command asked for without waiting for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "platform/handle.h"
#include "platform/porttable.h"
#include "platform/serialport.h"
#include "platform/timing.h"
#include "protocol/dlcmd.h"
#include "testing/phonesim/phonesim.h"
#include "testing/support/tempdir.h"

namespace ferrel_test {

class ScriptSide : public phonesim::Side {
 public:
  void Handle(const phonesim::Bytes&, phonesim::Context& context) override {
    for (const auto& r : replies) context.Reply(r);
    for (const auto& r : raw) context.ReplyRaw(r);
  }
  std::vector<phonesim::Bytes> replies;  // payloads, framed by the phone
  std::vector<phonesim::Bytes> raw;      // bytes sent as they are, after the replies
};

class TestIo : public plat::TimingService {
 public:
  bool Pause(DWORD milliseconds, HANDLE stop) override { return real_.Pause(milliseconds, stop); }
  std::uint64_t NowMs() override { return real_.NowMs(); }
  DWORD IoTimeout(DWORD milliseconds) override {
    std::lock_guard<std::mutex> lock(mutex_);
    asked_.push_back(milliseconds);
    return uncut_ ? milliseconds : std::min<DWORD>(milliseconds, 1000);
  }
  // Every time-out asked for since the last call.
  std::vector<DWORD> TakeAsked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(asked_, {});
  }
  void SetUncut(bool uncut) {
    std::lock_guard<std::mutex> lock(mutex_);
    uncut_ = uncut;
  }

 private:
  plat::RealClock real_{1.0, 1.0, 0};
  std::mutex mutex_;
  std::vector<DWORD> asked_;
  bool uncut_ = false;
};

class SimPhoneTest : public ::testing::Test {
 protected:
  // Serves every mode with the script side unless ServeSides is overridden.
  virtual void ServeSides(phonesim::PhoneSim& phone) {
    for (auto m : {phonesim::Mode::Diag, phonesim::Mode::BootRom, phonesim::Mode::RamLoader, phonesim::Mode::Streaming})
      phone.Serve(m, script);
  }
  void SetUp() override {
    phonesim::PhoneSim::Options o;
    o.portDir = dir.Path();
    o.comName = "COM7";
    o.startMode = phonesim::Mode::BootRom;
    o.restartAwayMs = 50;
    sim = std::make_unique<phonesim::PhoneSim>(o);
    ServeSides(*sim);
    ASSERT_TRUE(sim->Start());
    stop = plat::CreateEvent();
    ASSERT_TRUE(OpenPort());
  }
  void TearDown() override {
    cmd.Detach();
    plat::CloseHandle(port);
    plat::CloseHandle(stop);
    sim->Stop();
  }
  bool OpenPort() {
    if (port != INVALID_HANDLE_VALUE) plat::CloseHandle(port);
    port = plat::OpenSerialDevice(plat::PortTable(dir.Path()).Resolve("COM7"));
    cmd.Attach(port);
    return port != INVALID_HANDLE_VALUE;
  }
  void Answer(std::vector<phonesim::Bytes> replies, std::vector<phonesim::Bytes> raw = {}) {
    auto lock = sim->Lock();
    script->replies = std::move(replies);
    script->raw = std::move(raw);
  }
  // The requests the phone received with a good CRC, without it.
  std::vector<phonesim::Bytes> Requests() {
    std::vector<phonesim::Bytes> out;
    for (auto& e : sim->Log()) {
      if (e.crcOk) out.push_back(e.payload);
    }
    return out;
  }

  TestIo io;
  plat::ScopedTiming timing{io};
  testsupport::TempDir dir;
  std::shared_ptr<ScriptSide> script = std::make_shared<ScriptSide>();
  std::unique_ptr<phonesim::PhoneSim> sim;
  HANDLE stop = nullptr;
  HANDLE port = INVALID_HANDLE_VALUE;
  CDLCmd cmd{stop};
};

}  // namespace ferrel_test
