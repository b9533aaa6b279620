// A simulated fastboot device: one state machine that takes packets from the
// host (commands, then the bytes of a download) and queues the statuses it
// answers with. The transports (usb_adapter.h, tcp_adapter.h) move packets
// in and out; the state machine does not know which one carries it.
//
// It knows the commands getvar:NAME, download:SIZE (eight hex digits),
// flash:PARTITION, erase:PARTITION and reboot, and can be scripted to
// misbehave for a given occurrence of a command.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fbdevice {

// Misbehaviour for one occurrence of one command.
struct Script {
  std::string command;                     // the whole command, e.g. "flash:system"
  int occurrence = 1;                      // 1: the first time it arrives
  int silentReads = 0;                     // reads that find nothing before the first answer
  std::vector<std::string> info;           // INFO texts before the final status
  std::optional<std::string> status;       // the answer, sent as it stands, in place of the
                                           // command's work (a download then has no data phase)
  std::optional<std::uint64_t> dataSize;   // a download's DATA asks for this many bytes
  bool unplug = false;                     // the device leaves the bus on this command
  std::optional<std::uint64_t> stallAfter; // a download takes this many bytes, then no more
                                           // (over USB each further transfer times out)
};

// Scripts by what they do.
Script Says(const std::string& command, const std::string& status, int occurrence = 1);
Script Silent(const std::string& command, int reads, std::vector<std::string> info = {});
Script AsksFor(const std::string& command, std::uint64_t dataSize);
Script Unplugs(const std::string& command);
Script Stalls(const std::string& command, std::uint64_t afterBytes);

struct Partition {
  std::vector<std::uint8_t> data;  // what the last flash wrote
  int erases = 0;
  int flashes = 0;
};

// One status on its way to the host, after reads that find nothing.
struct Answer {
  int silentReads = 0;
  std::string status;
};

class Device {
 public:
  Device();

  // --- set-up
  void SetVar(const std::string& name, const std::string& value);
  void AddPartition(const std::string& name);
  void AddScript(const Script& script);

  // --- transport side
  // One packet from the host: a command, or bytes of a running download.
  void Receive(const void* data, std::size_t length);
  // The next answer, taken off the queue; none when nothing is due.
  std::optional<Answer> TakeAnswer();
  // Counts one read that found nothing against the front answer's silence;
  // false when no silence is left (the answer can be taken).
  bool ConsumeSilence();
  // False once the device has left the bus (unplugged, or rebooted and its
  // last answer taken).
  bool Present() const;
  // True while a scripted stall keeps the running download from taking bytes.
  bool Stalled() const;

  // --- state, for tests
  std::vector<std::string> Commands() const;  // every command received, in order
  std::map<std::string, Partition> Partitions() const;
  std::vector<std::uint64_t> Downloads() const;  // sizes of completed downloads
  int Reboots() const;
  std::size_t DownloadBytesReceived() const;  // of the download running or last run

 private:
  void Command(const std::string& command);
  void Push(const std::string& status);
  const Script* ScriptFor(const std::string& command);
  void Finish(const std::string& normalStatus);

  mutable std::mutex mutex_;
  std::map<std::string, std::string> vars_;
  std::map<std::string, Partition> partitions_;
  std::vector<Script> scripts_;
  std::map<std::string, int> seen_;
  std::vector<std::string> commands_;
  std::deque<Answer> answers_;
  const Script* current_ = nullptr;  // script of the command being answered
  bool firstAnswer_ = false;         // the current command's first answer is still due

  std::vector<std::uint8_t> download_;
  Partition* lentTo_ = nullptr;  // the partition the last download moved into; its data are that download
  std::uint64_t expected_ = 0;  // bytes still due in the data phase
  bool inData_ = false;
  bool haveDownload_ = false;
  std::vector<std::uint64_t> downloads_;

  int reboots_ = 0;
  bool unplugged_ = false;
  bool leaving_ = false;  // rebooting: gone once the answers are taken
};

}  // namespace fbdevice
