// End-to-end runs of a plug-in: the built library loaded from the program
// folder, a simulated phone on a pseudo-terminal linked as COM7, the port
// opened through the port table, a stop event, a recording callback, and a
// clock that records every pause asked for while sleeping a scaled-down time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/dynlib.h"
#include "platform/event.h"
#include "platform/handle.h"
#include "platform/porttable.h"
#include "platform/serialport.h"
#include "platform/timing.h"
#include "plugins/common/tests/event_recorder.h"
#include "testing/phonesim/phonesim.h"
#include "testing/phonesim/standard_phone.h"
#include "testing/support/pattern.h"
#include "testing/support/tempdir.h"

namespace plugintest {

// Records the pauses asked for and sleeps a hundredth of each. I/O
// time-outs stay as they are, so a loaded machine does not make a reply
// late; the cases fail commands by refusals, stops and hang-ups, which end
// a wait at once.
class RecordingClock : public plat::TimingService {
 public:
  bool Pause(DWORD milliseconds, HANDLE stop) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pauses_.push_back(milliseconds);
    }
    return real_.Pause(milliseconds, stop);
  }
  std::uint64_t NowMs() override { return real_.NowMs(); }
  DWORD IoTimeout(DWORD milliseconds) override { return real_.IoTimeout(milliseconds); }

  std::vector<DWORD> Pauses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    pauses_.clear();
  }

 private:
  plat::RealClock real_{0.01, 1.0, 0};
  mutable std::mutex mutex_;
  std::vector<DWORD> pauses_;
};

// An export of a plug-in loaded for the test's length.
template <class Fn>
class PluginExport {
 public:
  PluginExport(const char* dll, const char* name) {
    module_ = plat::LoadAppLibrary(dll);
    if (module_) fn_ = reinterpret_cast<Fn>(plat::GetProcAddress(module_, name));
  }
  ~PluginExport() {
    if (module_) plat::FreeLibrary(module_);
  }
  PluginExport(const PluginExport&) = delete;
  PluginExport& operator=(const PluginExport&) = delete;
  Fn operator*() const { return fn_; }
  explicit operator bool() const { return fn_ != nullptr; }

 private:
  HMODULE module_ = nullptr;
  Fn fn_ = nullptr;
};

// One progress event per chunk of a total: (done, total, chunk).
inline std::vector<Event> Progress(int code, DWORD total, DWORD chunk) {
  std::vector<Event> out;
  for (DWORD done = 0; done < total; done += chunk) out.emplace_back(code, done, total, chunk);
  return out;
}

inline std::vector<int> Repeat(int code, int n) { return std::vector<int>(n, code); }

// The parts one after the other.
template <class T>
std::vector<T> Cat(std::initializer_list<std::vector<T>> parts) {
  std::vector<T> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// (address, length) pairs, as the simulated flash lists its erases and writes.
using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A range walked in chunks of block bytes.
inline Ranges Blocks(DWORD start, DWORD total, DWORD block) {
  Ranges out;
  for (DWORD done = 0; done < total; done += block) out.emplace_back(start + done, std::min(block, total - done));
  return out;
}

// The phone answers NAK to `times` requests of a code (0: all) from the
// occurrence-th on, and does nothing else with them.
inline phonesim::Fault Refuse(phonesim::Mode mode, int code, int occurrence, int times) {
  phonesim::Fault f;
  f.mode = mode;
  f.code = code;
  f.occurrence = occurrence;
  f.times = times;
  f.kind = phonesim::FaultKind::ErrorReply;
  f.reply = {0x03};
  return f;
}

class PluginPhoneTest : public ::testing::Test {
 public:  // open to the cases' set-up functions
  void SetUp() override {
    phonesim::PhoneSim::Options o;
    o.portDir = ports.Path();
    o.comName = "COM7";
    o.startMode = phonesim::Mode::BootRom;
    o.restartAwayMs = 50;
    sim = std::make_unique<phonesim::PhoneSim>(o);
    phonesim::MakeStandardPhone(*sim);
    ASSERT_TRUE(sim->Start());
    stop = plat::CreateEvent();
    port = plat::OpenSerialDevice(plat::PortTable(ports.Path()).Resolve("COM7"));
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    if (HasFailure() && sim) {
      std::cout << "events: " << ::testing::PrintToString(recorder.events)
                << "\nrequests: " << ::testing::PrintToString(sim->LoggedCodes()) << "\npauses: "
                << ::testing::PrintToString(clock.Pauses()) << std::endl;
    }
    plat::CloseHandle(port);
    plat::CloseHandle(stop);
    sim->Stop();
  }

  // A fresh phone, port, stop event, recorder and clock for the next case.
  void NewPhone() {
    TearDown();
    SetUp();
    recorder = {};
    clock.Clear();
  }

  // Changes the phone's download state before a run.
  void Phone(const std::function<void(phonesim::DownloadState&)>& change) {
    auto lock = sim->Lock();
    change(sim->Model().download);
  }

  // The loader as the boot ROM received it (its RAM is lost when the phone
  // restarts): the data of every write request (0x01 with a 20-bit
  // address, 0x0F with a 32-bit one) placed at its address, from base on.
  phonesim::Bytes LoaderReceived(DWORD base, std::size_t size) {
    phonesim::Bytes image(size, 0);
    for (const auto& e : sim->Log()) {
      if (e.mode != phonesim::Mode::BootRom || !e.crcOk || e.payload.empty()) continue;
      const auto& p = e.payload;
      std::size_t header = p[0] == 0x01 ? 6 : (p[0] == 0x0F ? 7 : 0);
      if (header == 0 || p.size() < header) continue;
      DWORD address = p[0] == 0x01 ? (DWORD{p[1]} << 16 | DWORD{p[2]} << 8 | p[3])
                                   : (DWORD{p[1]} << 24 | DWORD{p[2]} << 16 | DWORD{p[3]} << 8 | p[4]);
      for (std::size_t i = header; i < p.size(); ++i) {
        std::size_t at = address - base + (i - header);
        if (at < size) image[at] = p[i];
      }
    }
    return image;
  }

  // A file of the test with the given bytes.
  std::string File(const std::string& name, const std::string& bytes) { return files.Write(name, bytes); }
  static std::string Pattern(std::size_t size, unsigned seed) { return testsupport::Pattern(size, seed); }
  static phonesim::Bytes Bytes(const std::string& s) { return phonesim::Bytes(s.begin(), s.end()); }

  // Changes the phone's download state (its settings and replies).
  template <class F>
  void WithPhone(F change) {
    auto lock = sim->Lock();
    change(sim->Model().download);
  }
  // A copy of the phone's download state, taken under its lock.
  phonesim::DownloadState Phone() {
    auto lock = sim->Lock();
    return sim->Model().download;
  }

  // Sets the host's stop event when an event matches.
  void StopOn(std::function<bool(const Event&)> when) {
    recorder.onEvent = [this, when](const Event& e) {
      if (when(e)) plat::SetEvent(stop);
    };
  }

  RecordingClock clock;
  plat::ScopedTiming timing{clock};
  testsupport::TempDir ports;
  testsupport::TempDir files;
  std::unique_ptr<phonesim::PhoneSim> sim;
  HANDLE stop = nullptr;
  HANDLE port = INVALID_HANDLE_VALUE;
  EventRecorder recorder;
};

}  // namespace plugintest
