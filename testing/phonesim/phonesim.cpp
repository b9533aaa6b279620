#include "testing/phonesim/phonesim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/event.h"
#include "platform/porttable.h"

namespace phonesim {

namespace {

// How long the phone waits for the host to read what it sent before it goes
// on all the same: a spaced unrelated frame before the next one goes out, the
// answer to a request that restarts the phone before the line drops.
constexpr int kHostReadMs = 5000;

}  // namespace

class PhoneSim::Answering {
 public:
  Answering(PhoneSim& phone, bool underWay) : phone_(underWay ? &phone : nullptr) { Set(true); }
  ~Answering() { Set(false); }
  Answering(const Answering&) = delete;
  Answering& operator=(const Answering&) = delete;

 private:
  void Set(bool on) {
    if (!phone_) return;
    std::lock_guard<std::mutex> lock(phone_->catchUpMutex_);
    phone_->answering_ = on;
    phone_->catchUpDone_.notify_all();
  }
  PhoneSim* phone_;
};

void Context::Reply(const Bytes& payload) { frames_.push_back(Frame(payload)); }
void Context::ReplyRaw(const Bytes& bytes) { frames_.push_back(bytes); }
void Context::SwitchMode(Mode mode) {
  switchMode_ = true;
  nextMode_ = mode;
}
void Context::Restart() { restart_ = true; }

PhoneSim::PhoneSim() : PhoneSim(Options{}) {}

PhoneSim::PhoneSim(Options options)
    : options_(std::move(options)),
      mode_(options_.startMode),
      lineStop_(plat::CreateEvent()),
      line_(options_.baud, lineClock_, lineStop_),
      catchUpEvent_(plat::CreateEvent()) {}

PhoneSim::~PhoneSim() {
  Stop();
  plat::CloseHandle(catchUpEvent_);
  plat::CloseHandle(lineStop_);
}

void PhoneSim::Serve(Mode mode, std::shared_ptr<Side> side) {
  std::lock_guard<std::mutex> lock(mutex_);
  sides_[mode] = std::move(side);
}

std::string PhoneSim::DevicePath() const { return slavePath_; }

bool PhoneSim::OpenPty() {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (master < 0) return false;
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return false;
  }
  // The phone holds its own end of the slave open, raw, so the line never
  // hangs up between the host's opens and nothing is echoed.
  int hold = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (hold < 0) {
    ::close(master);
    return false;
  }
  termios t;
  ::tcgetattr(hold, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(hold, TCSANOW, &t);
  std::lock_guard<std::mutex> lock(ioMutex_);
  master_ = master;
  slaveHold_ = hold;
  slavePath_ = name;
  deframer_ = Deframer{};
  return true;
}

void PhoneSim::UnlinkComName() {
  if (comName_.empty() || slavePath_.empty()) return;
  plat::PortTable table = options_.portDir.empty() ? plat::PortTable() : plat::PortTable(options_.portDir);
  if (table.Resolve(comName_) == slavePath_) table.Unlink(comName_);
}

void PhoneSim::ClosePty() {
  std::lock_guard<std::mutex> lock(ioMutex_);
  // As the link of an unplugged device goes, the COM name names nothing
  // until the phone is back; it goes before the node is freed, which may
  // soon serve another phone.
  UnlinkComName();
  if (slaveHold_ >= 0) ::close(slaveHold_);
  if (master_ >= 0) ::close(master_);
  slaveHold_ = master_ = -1;
}

bool PhoneSim::Start() {
  if (running_) return true;
  if (!OpenPty()) return false;
  plat::PortTable table = options_.portDir.empty() ? plat::PortTable() : plat::PortTable(options_.portDir);
  if (options_.comName.empty()) {
    comName_ = table.Assign(slavePath_);
  } else {
    comName_ = options_.comName;
    if (!table.Link(comName_, slavePath_)) comName_.clear();
  }
  if (comName_.empty()) {
    ClosePty();
    return false;
  }
  plat::ResetEvent(lineStop_);
  running_ = true;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void PhoneSim::Stop() {
  if (!running_.exchange(false)) return;
  plat::SetEvent(lineStop_);
  if (thread_.joinable()) thread_.join();
  ClosePty();
  std::lock_guard<std::mutex> lock(catchUpMutex_);
  catchUpDone_.notify_all();
}

Mode PhoneSim::CurrentMode() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_;
}

void PhoneSim::SetMode(Mode mode) {
  std::lock_guard<std::mutex> lock(mutex_);
  mode_ = mode;
}

void PhoneSim::AddFault(const Fault& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.Add(fault);
}

void PhoneSim::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.Clear();
}

std::vector<LogEntry> PhoneSim::Log() {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void PhoneSim::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

std::vector<int> PhoneSim::LoggedCodes() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<int> codes;
  for (auto& e : log_) {
    if (e.crcOk) codes.push_back(e.code());
  }
  return codes;
}

int PhoneSim::RestartCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return restarts_;
}

PhoneSim::WireBytes PhoneSim::Wire() const { return {line_.BytesSent(), line_.BytesReceived()}; }

void PhoneSim::Unplug() { unplugRequest_ = true; }
void PhoneSim::Replug() { ++replugRequest_; }

bool PhoneSim::IsQuiet(int maxMs) {
  std::unique_lock<std::mutex> lock(catchUpMutex_);
  if (!running_) return false;
  const std::uint64_t ticket = ++catchUpsAsked_;
  plat::SetEvent(catchUpEvent_);
  // An answer under way can end a wait that starts now: that is known
  // without waiting for the phone's thread to catch up.
  const bool served = catchUpDone_.wait_for(lock, std::chrono::milliseconds(maxMs),
                                            [&] { return answering_ || catchUpsServed_ >= ticket || !running_; });
  return served && !answering_ && catchUpsServed_ >= ticket && quietAtCatchUp_;
}

void PhoneSim::CatchUp() {
  plat::ResetEvent(catchUpEvent_);
  std::uint64_t asked;
  {
    std::lock_guard<std::mutex> lock(catchUpMutex_);
    asked = catchUpsAsked_;
  }
  // Whoever asked had written what it wrote before it asked; a read of the
  // line waits for bytes still on their way to the phone.
  for (;;) {
    int fd;
    {
      std::lock_guard<std::mutex> lock(ioMutex_);
      fd = master_;
    }
    if (fd < 0 || !TakeFromLine(fd)) break;
  }
  const bool quiet = HostUnread() == 0;
  std::lock_guard<std::mutex> lock(catchUpMutex_);
  catchUpsServed_ = asked;
  quietAtCatchUp_ = quiet;
  catchUpDone_.notify_all();
}

void PhoneSim::WriteAll(const Bytes& bytes) {
  {
    std::lock_guard<std::mutex> lock(ioMutex_);
    if (master_ < 0) return;
  }
  // The host gets the bytes once the line has carried them.
  line_.Send(bytes.size());
  std::lock_guard<std::mutex> lock(ioMutex_);
  size_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (master_ >= 0 && done < bytes.size() && std::chrono::steady_clock::now() < deadline) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 20);
    }
  }
}

bool PhoneSim::HandleFrame(const InFrame& frame) {
  std::vector<Bytes> out;
  const Fault* fault = nullptr;
  Fault faultCopy;
  std::unique_lock<std::mutex> lock(mutex_);
  Context context(mode_, model_);
  log_.push_back({mode_, frame.crcOk ? frame.payload : frame.raw, frame.crcOk});
  if (!frame.crcOk || frame.payload.empty()) return false;  // noise, AT text and broken frames go unanswered
  int code = frame.payload[0];
  if ((fault = faults_.Match(mode_, code))) faultCopy = *fault;
  bool skip = fault && !faultCopy.carryOut &&
              (faultCopy.kind == FaultKind::NoReply || faultCopy.kind == FaultKind::ErrorReply ||
               faultCopy.kind == FaultKind::HangUp);
  auto side = sides_.find(mode_);
  if (!skip && side != sides_.end() && side->second) side->second->Handle(frame.payload, context);
  if (context.switchMode_) mode_ = context.nextMode_;
  lock.unlock();
  if (context.restart_ && options_.hangUpOnRestart) {
    // The phone is on its way out: the host reads the replies on the port it
    // has open, but the COM name names the phone again only once it is back,
    // so no port opened after the replies can be the line about to drop.
    std::lock_guard<std::mutex> io(ioMutex_);
    UnlinkComName();
  }
  Deliver(context, fault ? &faultCopy : nullptr, context.frames_);
  if (context.restart_) DoRestart();
  return context.restart_;
}

void PhoneSim::Deliver(Context& context, const Fault* fault, const std::vector<Bytes>& frames) {
  (void)context;
  // A request left without a reply leaves the line as quiet as it was.
  const Answering answering(*this, fault ? fault->kind != FaultKind::NoReply : !frames.empty());
  if (!fault) {
    for (auto& f : frames) WriteAll(f);
    return;
  }
  auto sleepMs = [](int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  switch (fault->kind) {
    case FaultKind::NoReply:
      return;
    case FaultKind::ErrorReply:
      WriteAll(Frame(fault->reply));
      return;
    case FaultKind::HangUp:
      ClosePty();
      return;
    case FaultKind::Delayed:
      sleepMs(fault->delayMs);
      for (auto& f : frames) WriteAll(f);
      return;
    case FaultKind::JunkFirst:
      for (int i = 0; i < fault->count; ++i) {
        WriteAll(Frame(fault->reply.empty() ? Bytes{0x55} : fault->reply));
        if (fault->delayMs <= 0) continue;
        sleepMs(fault->delayMs);
        // Spaced frames reach the host in reads of their own: the next one
        // goes out once the host has taken this one, however late its
        // thread runs.
        WaitUntilRead();
      }
      for (auto& f : frames) WriteAll(f);
      return;
    case FaultKind::TwoFrames: {
      Bytes both;
      for (auto& f : frames) both.insert(both.end(), f.begin(), f.end());
      Bytes extra = Frame(fault->reply.empty() ? Bytes{0x55} : fault->reply);
      both.insert(both.end(), extra.begin(), extra.end());
      WriteAll(both);
      return;
    }
    case FaultKind::Fragmented:
      for (auto& f : frames) {
        size_t step = fault->count > 0 ? static_cast<size_t>(fault->count) : 1;
        for (size_t at = 0; at < f.size(); at += step) {
          WriteAll(Bytes(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(std::min(f.size(), at + step))));
          sleepMs(fault->delayMs);
        }
      }
      return;
    case FaultKind::BadCrc:
    case FaultKind::NoOpeningFlag:
      // Re-frame the replies: undo the framing to get at the payloads.
      for (auto& f : frames) {
        Deframer d;
        std::vector<InFrame> parts;
        d.Feed(f.data(), f.size(), parts);
        for (auto& p : parts) {
          FrameOptions o;
          o.corruptCrc = fault->kind == FaultKind::BadCrc;
          o.openingFlag = fault->kind != FaultKind::NoOpeningFlag;
          WriteAll(Frame(p.payload, o));
        }
      }
      return;
  }
}

long PhoneSim::HostUnread() {
  std::lock_guard<std::mutex> lock(ioMutex_);
  if (slaveHold_ < 0) return -1;
  // What was written reaches the host's end a moment later; a poll of that
  // end first brings in what is on its way, so its queue then holds all that
  // the host has not read.
  pollfd p{slaveHold_, POLLIN, 0};
  ::poll(&p, 1, 0);
  int queued = 0;
  return ::ioctl(slaveHold_, FIONREAD, &queued) == 0 ? queued : -1;
}

void PhoneSim::WaitUntilRead() {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHostReadMs);
  while (HostUnread() > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void PhoneSim::DoRestart() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++restarts_;
    for (auto& [mode, side] : sides_) {
      if (side) side->OnRestart(model_);
    }
  }
  if (options_.hangUpOnRestart) {
    // The replies go out before the line drops: a hang-up discards what the
    // host has not read yet.
    const Answering answering(*this, true);
    WaitUntilRead();
    ClosePty();
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.restartAwayMs);
  while (running_ && std::chrono::steady_clock::now() < until) {
    if (!options_.hangUpOnRestart) {
      // Still plugged in but deaf: what arrives is lost.
      std::lock_guard<std::mutex> lock(ioMutex_);
      char buf[4096];
      while (master_ >= 0 && ::read(master_, buf, sizeof buf) > 0) {
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = Mode::Diag;
  }
  if (options_.hangUpOnRestart) Replug();
  deframer_ = Deframer{};
}

bool PhoneSim::TakeFromLine(int fd) {
  std::uint8_t buf[65536];
  ssize_t n;
  {
    std::lock_guard<std::mutex> lock(ioMutex_);
    n = master_ == fd ? ::read(fd, buf, sizeof buf) : -1;
  }
  if (n <= 0) return false;
  // On a paced line a frame is handled once its closing flag could have
  // arrived: the bytes are taken up to each flag in turn.
  const std::size_t length = static_cast<std::size_t>(n);
  bool restarted = false;
  for (std::size_t at = 0; at < length && !restarted;) {
    std::size_t end = length;
    if (line_.Paced()) {
      const std::uint8_t* flag = static_cast<const std::uint8_t*>(std::memchr(buf + at, 0x7E, length - at));
      if (flag) end = static_cast<std::size_t>(flag - buf) + 1;
    }
    line_.Receive(end - at);
    std::vector<InFrame> frames;
    deframer_.Feed(buf + at, end - at, frames);
    for (auto& f : frames) {
      if ((restarted = HandleFrame(f))) break;
    }
    at = end;
  }
  return true;
}

void PhoneSim::Run() {
  const int catchUpFd = plat::EventPollFd(catchUpEvent_);
  while (running_) {
    if (unplugRequest_.exchange(false)) ClosePty();
    if (replugRequest_ > 0) {
      --replugRequest_;
      ClosePty();
      if (OpenPty()) {
        plat::PortTable table =
            options_.portDir.empty() ? plat::PortTable() : plat::PortTable(options_.portDir);
        table.Link(comName_, slavePath_);
      }
    }
    if (plat::IsEventSet(catchUpEvent_)) {
      CatchUp();
      continue;
    }
    int fd;
    {
      std::lock_guard<std::mutex> lock(ioMutex_);
      fd = master_;
    }
    pollfd p[2] = {{catchUpFd, POLLIN, 0}, {fd, POLLIN, 0}};
    // Without a line only a catch-up is waited for.
    if (::poll(p, fd < 0 ? 1 : 2, fd < 0 ? 5 : 20) <= 0 || !(p[1].revents & POLLIN)) continue;
    TakeFromLine(fd);
  }
}

}  // namespace phonesim
