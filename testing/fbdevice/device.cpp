/*
 * Runs the simulated fastboot device under one mutex: public methods lock mutex_, and the private
 * helpers Command, Push, Finish and ScriptFor run with it held. Receive sends each packet either
 * to Command, when no data phase runs, or into the download buffer. Command picks the Script for
 * this occurrence of the command, does the work and queues statuses through Push and Finish.
 * Transports then drain the queue with ConsumeSilence and TakeAnswer. A finished download moves
 * into the first partition flashed, and lentTo_ keeps pointing at it so later flashes copy from
 * there.
 */
#include "testing/fbdevice/device.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fbdevice {
namespace {

// Both the advertised max-download-size and the limit download: checks against.
constexpr std::uint64_t kMaxDownload = 0x08000000;

// rest is written only on a match.
bool StartsWith(const std::string& s, const char* prefix, std::string* rest) {
  std::size_t n = std::strlen(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  *rest = s.substr(n);
  return true;
}

// Exactly eight hex digits, as the protocol sends a download size.
bool ParseSize(const std::string& text, std::uint64_t* size) {
  // "0000000g" fails on the digit check and a seven-digit size fails here.
  if (text.size() != 8) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    // Eight hex digits stay under 2^32, so v cannot overflow.
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  *size = v;
  return true;
}

std::string Hex8(std::uint64_t v) {
  char text[32];
  // Zero-padded lowercase, e.g. 0x20 gives "00000020", the form DATA answers carry.
  std::snprintf(text, sizeof text, "%08llx", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

Script Says(const std::string& command, const std::string& status, int occurrence) {
  Script s;
  s.command = command;
  s.occurrence = occurrence;
  s.status = status;
  return s;
}

Script Silent(const std::string& command, int reads, std::vector<std::string> info) {
  Script s;
  s.command = command;
  s.silentReads = reads;
  s.info = std::move(info);
  return s;
}

Script AsksFor(const std::string& command, std::uint64_t dataSize) {
  Script s;
  s.command = command;
  s.dataSize = dataSize;
  return s;
}

Script Unplugs(const std::string& command) {
  Script s;
  s.command = command;
  s.unplug = true;
  return s;
}

Script Stalls(const std::string& command, std::uint64_t afterBytes) {
  Script s;
  s.command = command;
  s.stallAfter = afterBytes;
  return s;
}

Device::Device() {
  vars_["version"] = "0.4";
  vars_["product"] = "simphone";
  vars_["serialno"] = "SIM0001";
  vars_["max-download-size"] = "0x" + Hex8(kMaxDownload);
  // operator[] inserts an empty partition; AddPartition uses it the same way, leaving an existing
  // one untouched.
  for (const char* name : {"AMSS", "boot", "userdata", "system", "recovery"}) partitions_[name];
}

void Device::SetVar(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  vars_[name] = value;
}

void Device::AddPartition(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  partitions_[name];
}

void Device::AddScript(const Script& script) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_.push_back(script);
}

void Device::Receive(const void* data, std::size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Once unplugged, every packet is ignored.
  if (unplugged_) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (!inData_) {
    Command(std::string(reinterpret_cast<const char*>(bytes), length));
    return;
  }
  // Bytes past what was asked for are dropped.
  std::size_t take = length < expected_ ? length : static_cast<std::size_t>(expected_);
  download_.insert(download_.end(), bytes, bytes + take);
  expected_ -= take;
  if (expected_ == 0) {
    inData_ = false;
    haveDownload_ = true;
    downloads_.push_back(download_.size());
    Push("OKAY");
  }
}

const Script* Device::ScriptFor(const std::string& command) {
  // The count rises on every arrival, matched or not, so occurrence 2 matches the second arrival
  // even when the first had no script.
  int n = ++seen_[command];
  for (const Script& s : scripts_)
    if (s.command == command && s.occurrence == n) return &s;
  return nullptr;
}

void Device::Command(const std::string& command) {
  commands_.push_back(command);
  current_ = ScriptFor(command);
  // Silence attaches to whichever answer this command pushes first.
  firstAnswer_ = true;
  if (current_ && current_->unplug) {
    unplugged_ = true;
    // An unplug drops the queued answers and queues none.
    answers_.clear();
    return;
  }
  // INFO lines are pushed first, so any silence goes on the first of them.
  if (current_)
    for (const std::string& text : current_->info) Push("INFO" + text);

  std::string arg;
  if (StartsWith(command, "getvar:", &arg)) {
    auto it = vars_.find(arg);
    Finish(it != vars_.end() ? "OKAY" + it->second : "FAILunknown variable");
  } else if (StartsWith(command, "download:", &arg)) {
    std::uint64_t size = 0;
    // A zero size fails before any script is consulted.
    if (!ParseSize(arg, &size) || size == 0) return Finish("FAILinvalid size");
    if (size > kMaxDownload) return Finish("FAILdata too large");
    // A scripted status skips the data phase and leaves the previous download as it was.
    if (current_ && current_->status) return Finish("");
    // dataSize may ask for more or fewer bytes than the command named.
    std::uint64_t asked = current_ && current_->dataSize ? *current_->dataSize : size;
    download_.clear();
    // The new download no longer belongs to the partition that took the last one.
    lentTo_ = nullptr;
    haveDownload_ = false;
    // The buffer takes the whole download at once: the device keeps pace
    // with the host whatever the image's size.
    download_.reserve(static_cast<std::size_t>(std::min(asked, kMaxDownload)));
    Push("DATA" + Hex8(asked));
    expected_ = asked;
    inData_ = asked > 0;
    // Only a scripted size of 0 gets here: the download completes empty at once.
    if (!inData_) {
      haveDownload_ = true;
      downloads_.push_back(0);
      Push("OKAY");
    }
  } else if (StartsWith(command, "flash:", &arg)) {
    auto it = partitions_.find(arg);
    if (it == partitions_.end()) return Finish("FAILunknown partition");
    // haveDownload_ stays true after a flash, so one download can be flashed again.
    if (!haveDownload_) return Finish("FAILno image downloaded");
    if (!(current_ && current_->status)) {
      // The download moves into the partition, which then holds it for a
      // later flash of the same download.
      if (lentTo_ == nullptr) {
        // First flash moves the bytes; a different partition later gets a copy, and reflashing the
        // holder keeps them.
        it->second.data = std::move(download_);
        lentTo_ = &it->second;
      } else if (lentTo_ != &it->second) {
        it->second.data = lentTo_->data;
      }
      ++it->second.flashes;
    }
    Finish("OKAY");
  } else if (StartsWith(command, "erase:", &arg)) {
    auto it = partitions_.find(arg);
    if (it == partitions_.end()) return Finish("FAILunknown partition");
    if (!(current_ && current_->status)) {
      // Erasing the holder moves the bytes back into download_ first, so later flashes still get
      // them.
      if (lentTo_ == &it->second) {
        download_ = std::move(it->second.data);
        lentTo_ = nullptr;
      }
      it->second.data.clear();
      ++it->second.erases;
    }
    Finish("OKAY");
  } else if (command == "reboot") {
    ++reboots_;
    // Present turns false once the answer queue empties.
    leaving_ = true;
    Finish("OKAY");
  } else {
    Finish("FAILunknown command");
  }
}

void Device::Finish(const std::string& normalStatus) {
  Push(current_ && current_->status ? *current_->status : normalStatus);
}

void Device::Push(const std::string& status) {
  Answer a;
  a.status = status;
  if (firstAnswer_) {
    // Only the command's first answer carries silence.
    a.silentReads = current_ ? current_->silentReads : 0;
    firstAnswer_ = false;
  }
  answers_.push_back(a);
}

std::optional<Answer> Device::TakeAnswer() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (unplugged_ || answers_.empty()) return std::nullopt;
  Answer a = answers_.front();
  answers_.pop_front();
  return a;
}

bool Device::ConsumeSilence() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (answers_.empty() || answers_.front().silentReads == 0) return false;
  --answers_.front().silentReads;
  return true;
}

bool Device::Present() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !unplugged_ && !(leaving_ && answers_.empty());
}

bool Device::Stalled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Receive does not consult this; it only reports that stallAfter bytes have arrived.
  return inData_ && current_ && current_->stallAfter && download_.size() >= *current_->stallAfter;
}

std::vector<std::string> Device::Commands() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return commands_;
}

std::map<std::string, Partition> Device::Partitions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return partitions_;
}

std::vector<std::uint64_t> Device::Downloads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return downloads_;
}

int Device::Reboots() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reboots_;
}

std::size_t Device::DownloadBytesReceived() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // After a flash the bytes live in the holding partition, so the count still reads the download's
  // size.
  return (lentTo_ ? lentTo_->data : download_).size();
}

}  // namespace fbdevice
