// The action queue: erases, downloads, flashes and the reboot of one run,
// built completely (every image in memory) before the device is opened, then
// executed in order until an action's callback stops it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fastboot/usb.h"

namespace quarrin {

enum class ActionKind : std::uint32_t {
  Download = 1,  // data phase of an image
  Command = 2,
  Query = 3,     // a command whose OKAY carries a 64-byte answer
  Notice = 4,    // logs its text
};

struct Action;
// Reports an action's outcome; a non-zero result stops the queue.
using ActionCallback = int (*)(Action& action, int status, const char* response);

struct Action {
  ActionKind kind = ActionKind::Command;
  char command[64] = {};
  std::unique_ptr<std::uint8_t[]> data;  // the image, or the notice's text
  std::uint64_t size = 0;
  std::string message;  // logged before the action runs; empty: none
  ActionCallback callback = nullptr;
};

int DefaultActionCallback(Action& action, int status, const char* response);
int QuietActionCallback(Action& action, int status, const char* response);

// A printf-style text of at most 255 characters.
std::string MakeMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

class ActionQueue {
 public:
  // Appends an action with its command text (which must fit its 63
  // characters) and the default callback.
  Action& QueueAction(ActionKind kind, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Runs the queue on an open device; false when a callback stopped it.
  bool ExecuteQueue(UsbHandle& usb);
  void FreeActions() { actions_.clear(); }
  const std::vector<std::unique_ptr<Action>>& Actions() const { return actions_; }

 private:
  std::vector<std::unique_ptr<Action>> actions_;
};

}  // namespace quarrin
