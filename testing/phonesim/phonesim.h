// The simulated phone: a pseudo-terminal linked into a port table as a COM
// name, speaking HDLC frames. Each mode's commands are served by a Side
// (diagnostic, boot ROM, RAM loader, streaming loader); the phone itself
// does the framing, logs every request, injects faults, handles restarts
// and, given a line rate, paces its line (line_pacer.h). Tests inspect its
// state under Lock().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/timing.h"
#include "testing/phonesim/faults.h"
#include "testing/phonesim/line_pacer.h"
#include "testing/phonesim/mode.h"
#include "testing/phonesim/phone_model.h"
#include "testing/phonesim/sim_hdlc.h"

namespace phonesim {

class PhoneSim;

// What a side can do while it handles one request.
class Context {
 public:
  // Queues one reply frame (payload without CRC).
  void Reply(const Bytes& payload);
  // Queues bytes that go out as they are.
  void ReplyRaw(const Bytes& bytes);
  // Switches to another mode once the replies are out.
  void SwitchMode(Mode mode);
  // Restarts the phone once the replies are out: away for the restart time,
  // then back in diagnostic mode (see PhoneSim::Options).
  void Restart();
  Mode CurrentMode() const { return mode_; }
  PhoneModel& Model() { return model_; }

 private:
  friend class PhoneSim;
  Context(Mode mode, PhoneModel& model) : mode_(mode), model_(model) {}
  Mode mode_;
  PhoneModel& model_;
  std::vector<Bytes> frames_;  // framed, ready to go
  bool switchMode_ = false;
  Mode nextMode_ = Mode::Diag;
  bool restart_ = false;
};

// Serves the requests of one mode.
class Side {
 public:
  virtual ~Side() = default;
  // Handles one request frame with a good CRC (payload without CRC).
  virtual void Handle(const Bytes& request, Context& context) = 0;
  // Called when the phone restarts (every side, whatever the mode).
  virtual void OnRestart(PhoneModel&) {}
};

struct LogEntry {
  Mode mode;
  Bytes payload;  // without CRC; for a frame with a bad CRC, all its bytes
  bool crcOk;
  int code() const { return payload.empty() ? -1 : payload[0]; }
};

class PhoneSim {
 public:
  struct Options {
    std::string portDir;        // port table directory; empty: the default table
    std::string comName;        // "COMn"; empty: the lowest free number
    Mode startMode = Mode::Diag;
    int restartAwayMs = 300;    // how long a restart keeps the phone away
    bool hangUpOnRestart = true;  // a restart drops the line and brings up a new device node
    int baud = 0;               // line rate both directions are paced at; 0: unpaced
  };

  // Bytes that went over the line, escapes and flags included: sent to the
  // host and received from it since the phone was made.
  struct WireBytes {
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
  };

  PhoneSim();
  explicit PhoneSim(Options options);
  ~PhoneSim();
  PhoneSim(const PhoneSim&) = delete;
  PhoneSim& operator=(const PhoneSim&) = delete;

  // Serves a mode's requests with side (shared, so one side may serve
  // several modes). Set the sides before Start.
  void Serve(Mode mode, std::shared_ptr<Side> side);

  // Creates the pseudo-terminal, links it and starts answering. False on failure.
  bool Start();
  void Stop();

  const std::string& ComName() const { return comName_; }
  std::string DevicePath() const;

  // Tests read and change the phone's state while holding this lock.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }
  PhoneModel& Model() { return model_; }  // under Lock()

  Mode CurrentMode();
  void SetMode(Mode mode);
  void AddFault(const Fault& fault);
  void ClearFaults();

  std::vector<LogEntry> Log();
  void ClearLog();
  // Codes of the logged requests with a good CRC, in order.
  std::vector<int> LoggedCodes();
  int RestartCount();
  WireBytes Wire() const;

  // Drops the line at once (unplug). Replug brings it back as a new node.
  void Unplug();
  void Replug();

  // Takes and handles every byte the host has written so far, then tells
  // whether the line is quiet: the host has read all that the phone sent.
  // True means that a wait of the host for the phone which starts now can
  // end only by its time-out. False at once while an answer is under way
  // (see Answering), so the host can read it as it goes out; false as well
  // when the phone is not running, has no line, or its thread has not caught
  // up within maxMs.
  bool IsQuiet(int maxMs);

 private:
  void Run();
  // True when the frame restarted the phone (what followed it is lost).
  bool HandleFrame(const InFrame& frame);
  void Deliver(Context& context, const Fault* fault, const std::vector<Bytes>& frames);
  // While it lives, an answer is under way: from its first byte to its last,
  // a fault's pauses and waits included, and the wait of a restart for the
  // host to read the answer before the line drops.
  class Answering;
  bool OpenPty();
  void ClosePty();
  // Unlinks the COM name while it names this node; under ioMutex_.
  void UnlinkComName();
  void WriteAll(const Bytes& bytes);
  void DoRestart();
  // The bytes written to the host that it has not read; -1 without a line.
  long HostUnread();
  // Waits until the host has read what was written to it, at most a few
  // seconds.
  void WaitUntilRead();
  // Reads what the host wrote, if anything, and handles it; false when
  // nothing was read.
  bool TakeFromLine(int fd);
  // Serves the catch-ups asked for so far (see IsQuiet).
  void CatchUp();

  Options options_;
  std::string comName_;
  std::mutex mutex_;
  PhoneModel model_;
  Mode mode_;
  std::map<Mode, std::shared_ptr<Side>> sides_;
  FaultTable faults_;
  std::vector<LogEntry> log_;
  int restarts_ = 0;

  std::mutex ioMutex_;  // the descriptors below
  int master_ = -1;
  int slaveHold_ = -1;
  std::string slavePath_;
  Deframer deframer_;

  // The line's own clock runs in real time, whatever the pauses of the
  // process are scaled to; Stop ends a pause on the line at once.
  plat::RealClock lineClock_{1.0, 1.0, 0};
  HANDLE lineStop_;
  LinePacer line_;

  // Catch-ups: each asks the phone's thread, through catchUpEvent_, to take
  // what the host wrote (see IsQuiet).
  HANDLE catchUpEvent_;
  std::mutex catchUpMutex_;
  std::condition_variable catchUpDone_;
  std::uint64_t catchUpsAsked_ = 0;
  std::uint64_t catchUpsServed_ = 0;
  bool quietAtCatchUp_ = false;
  bool answering_ = false;

  std::atomic<bool> running_{false};
  std::atomic<int> replugRequest_{0};
  std::atomic<bool> unplugRequest_{false};
  std::thread thread_;
};

}  // namespace phonesim
