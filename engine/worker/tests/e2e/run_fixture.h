// Whole runs of the workers: a program folder of the test's own (its
// config.ini, NV item lists and loaders, and the real plug-ins of the build's
// program folder linked into it), a port table with the simulated phones on
// pseudo-terminals, and real pauses scaled down to a hundredth.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <deque>
#include <functional>
#include <vector>

#include "engine/worker/normaldlthread.h"
#include "engine/worker/tests/message_log.h"
#include "testing/support/scoped_env.h"
#include "platform/appdir.h"
#include "platform/timing.h"
#include "testing/phonesim/phonesim.h"
#include "testing/phonesim/standard_phone.h"
#include "testing/support/pattern.h"
#include "testing/support/tempdir.h"

namespace workertest {

using Lines = std::vector<std::string>;

inline const char* kRunConfig =
    "[MSMTYPE]\n47=MSM6800\n154=MSM6085\n200=MSM7627, MSM7625\n"
    "[MULTYPE]\nMSM6085=MultiImg10_2\nMSM7625=SecBoot20_1\nMSM7627=SecBoot20_2\n"
    "[MULTIRAMFILE]\nMSM6085=ramloader6085, ramloader\nMSM7625=ramloader7625, ramloader\n";
inline const char* kRunRfList =
    "RF_CAL_VERSION,20001,READWRITE,<version>DWORD,\r\n"
    "RF_TX_GAIN,20002,READWRITE,<gain0>SIGNED_WORD,\r\n"
    "RF_RX_OFFSET,20003,READWRITE,<offset>SIGNED_BYTE,\r\n";

// "STATUS:" + the text formatted with (done, total) for every chunk of a
// total, as a plug-in's progress events show them.
inline Lines Steps(const char* format, unsigned total, unsigned chunk) {
  Lines lines;
  for (unsigned done = 0; done < total; done += chunk) {
    char text[128];
    std::snprintf(text, sizeof text, format, done, total);
    lines.push_back(std::string("STATUS:") + text);
  }
  return lines;
}

inline Lines Cat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline phonesim::Bytes Bytes(const std::string& s) { return phonesim::Bytes(s.begin(), s.end()); }

using testsupport::Pattern;

inline phonesim::NvCell Cell(std::uint64_t value) {
  phonesim::NvCell cell;
  for (int i = 0; i < 8; ++i) cell.data[static_cast<size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  return cell;
}

// A phone of the tests: identity and three RF items.
inline std::function<void(phonesim::PhoneModel&)> Phone(std::uint8_t chip, std::uint64_t meid, std::uint64_t rf,
                                                 const std::string& product) {
  return [=](phonesim::PhoneModel& m) {
    m.diag.chipCode = chip;
    m.diag.swVersion = "VX100A07";
    m.diag.buildText = product + " V1.07";
    m.diag.nv = {{1943, Cell(meid)}, {20001, Cell(rf + 1)}, {20002, Cell(rf + 2)}, {20003, Cell(rf + 3)}};
  };
}

// One phone on its COM port, with the worker that serves it.
struct Bench {
  std::unique_ptr<phonesim::PhoneSim> sim;
  std::shared_ptr<CDownloadThread> worker;
  std::unique_ptr<MessageLog> log;
  // The worker as the normal worker it was made.
  CNormalDlThread& Normal() { return dynamic_cast<CNormalDlThread&>(*worker); }
};

class RunFixture : public ::testing::Test {
 public:
  RunFixture() {
    appDir.Write("config.ini", kRunConfig);
    appDir.Write("NV Decoder.ovd", kRunRfList);
    appDir.MakeDir("Backup");
    appDir.Write("Ram/MSM6800_UART.bin", norLoader);
    appDir.Write("Ram/MSM6085_UART.bin", nandLoader);
  }
  ~RunFixture() override {
    for (Bench& b : benches) {
      if (b.worker) {
        b.worker->Stop();
        b.worker->Wait(10000);
      }
      if (b.sim) b.sim->Stop();
    }
  }

  // Links the named plug-ins of the build's program folder into the test's.
  void LinkPlugins(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      std::string file = std::string("lib") + name + ".so";
      ASSERT_EQ(::symlink((buildBin + file).c_str(), (appDir / file).c_str()), 0) << file;
    }
  }

  // A phone on COMn; change sets it up before it starts; diag, when given,
  // serves its diagnostic mode in place of the standard side.
  Bench& AddPhone(int com, phonesim::Mode mode, const std::function<void(phonesim::PhoneModel&)>& change = nullptr,
                  int restartAwayMs = 50, bool hangUp = true, std::shared_ptr<phonesim::Side> diag = nullptr) {
    phonesim::PhoneSim::Options o;
    o.portDir = ports.Path();
    o.comName = "COM" + std::to_string(com);
    o.startMode = mode;
    o.restartAwayMs = restartAwayMs;
    o.hangUpOnRestart = hangUp;
    Bench& b = benches.emplace_back();
    b.sim = std::make_unique<phonesim::PhoneSim>(o);
    phonesim::MakeStandardPhone(*b.sim);
    if (diag) b.sim->Serve(phonesim::Mode::Diag, std::move(diag));
    if (change) {
      auto lock = b.sim->Lock();
      change(b.sim->Model());
    }
    EXPECT_TRUE(b.sim->Start());
    return b;
  }

  // A new worker of a kind for a bench's UART port, posting to a new log.
  template <class Worker>
  static std::shared_ptr<Worker> NewWorker(Bench& b, const std::string& com) {
    b.log = std::make_unique<MessageLog>();
    auto worker = std::make_shared<Worker>(com, "UART", b.log->Mailbox());
    b.log->Watch(worker.get());
    b.worker = worker;
    return worker;
  }

  // The normal worker of a bench, with the run's parameters.
  void MakeWorker(Bench& b, const std::string& com, const DownloadParam& params, const NvParam& nv) {
    auto worker = NewWorker<CNormalDlThread>(b, com);
    worker->SetNVOptions(nv);
    worker->SetParams(params);
  }

  // Starts the worker and waits for its thread to end; a run that does not
  // end is stopped. A failure here is fatal to the caller only through
  // ASSERT_NO_FATAL_FAILURE(RunToEnd(b)), which ends the test at once.
  static void RunToEnd(Bench& b) {
    ASSERT_TRUE(b.worker->Start());
    b.worker->SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
    if (b.worker->Wait(60000) == WAIT_OBJECT_0) return;
    b.worker->Stop();
    b.worker->Wait(10000);
    FAIL() << "the run did not end within 60 s; its last messages: " << ::testing::PrintToString(b.log->Lines());
  }

  // Waits (real time) until the log holds count messages of a name.
  static bool WaitForMessage(const MessageLog& log, const std::string& name, int count) {
    for (int i = 0; i < 1000; ++i) {
      int seen = 0;
      for (const Posted& p : log.All()) seen += p.name == name;
      if (seen >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  DownloadParam Params(const std::string& app, const std::string& boot) {
    DownloadParam p;
    p.baud = 115200;
    p.appPath = app;
    p.bootPath = boot;
    return p;
  }

  std::string File(const std::string& name, const std::string& bytes) { return files.Write(name, bytes); }

  const std::string norLoader = Pattern(4097, 1);
  const std::string nandLoader = Pattern(5000, 2);
  const std::string buildBin = plat::GetProgramDir();
  testsupport::TempDir appDir;
  testsupport::TempDir ports;
  testsupport::TempDir files;
  testsupport::ScopedEnv appEnv{"PARVO_APP_DIR", appDir.Path()};
  testsupport::ScopedEnv portEnv{"PARVO_PORT_DIR", ports.Path()};
  plat::RealClock clock{0.01, 0.1, 200};
  plat::ScopedTiming timing{clock};
  // For runs that must wait out silent requests: short I/O waits.
  plat::RealClock shortWaits{0.01, 0.05, 40};
  void UseShortWaits() { plat::SetTiming(&shortWaits); }
  std::deque<Bench> benches;
};

}  // namespace workertest
