/*
 * Builds and runs the action queue. QueueAction formats a command and gives it the default
 * callback. ExecuteQueue then runs each action by kind and passes its status and response to the
 * callback, stopping at the first non-zero result.
 */
#include "fastboot/actions.h"

#include <cstdarg>
#include <cstdio>

#include "fastboot/log.h"
#include "fastboot/protocol.h"

namespace quarrin {

int DefaultActionCallback(Action&, int status, const char* response) {
  if (status)
    Log(kLogError, "FAILED (%s)\n", response);
  else
    Log(kLogNormal, "OKAY\n");
  // Returning the status means any failed action stops the queue.
  return status;
}

// Always returns 0, so the action it serves never stops the queue, even when it fails.
int QuietActionCallback(Action&, int, const char*) {
  Log(kLogNormal, "\n");
  return 0;
}

std::string MakeMessage(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Text longer than 255 characters is cut off by vsnprintf.
  return text;
}

Action& ActionQueue::QueueAction(ActionKind kind, const char* format, ...) {
  auto action = std::make_unique<Action>();
  va_list args;
  va_start(args, format);
  // A command longer than 63 characters is cut off to fit the array.
  std::vsnprintf(action->command, sizeof action->command, format, args);
  va_end(args);
  action->kind = kind;
  action->callback = DefaultActionCallback;
  actions_.push_back(std::move(action));
  // The reference stays valid after later appends, because the vector holds pointers to heap
  // actions.
  return *actions_.back();
}

bool ActionQueue::ExecuteQueue(UsbHandle& usb) {
  for (const std::unique_ptr<Action>& entry : actions_) {
    Action& a = *entry;
    if (!a.message.empty()) Log(kLogNormal, "%s... ", a.message.c_str());
    int status = 0;
    const char* response = "";
    char answer[kAnswerSize] = {};
    switch (a.kind) {
      case ActionKind::Download: {
        char command[kCommandMax];
        // The size is written as eight hex digits; for example, 1 MiB gives "download:00100000".
        std::snprintf(command, sizeof command, "download:%08llx", static_cast<unsigned long long>(a.size));
        status = SendCommand(command, usb, nullptr, a.data.get(), a.size) < 0 ? -1 : 0;
        response = status ? LastErrorText() : "";
        break;
      }
      case ActionKind::Command:
        status = RunCommand(a.command, usb);
        response = status ? LastErrorText() : "";
        break;
      case ActionKind::Query:
        status = RunQuery(a.command, usb, answer);
        response = status ? LastErrorText() : answer;
        break;
      case ActionKind::Notice:
        Log(kLogNormal, "%s\n", a.data ? reinterpret_cast<const char*>(a.data.get()) : "");
        // A notice skips the callback, so it can never stop the queue.
        continue;
      default:
        // ReportFatal throws, so an unknown kind never reaches a callback.
        ReportFatal("bogus action");
    }
    if (a.callback(a, status, response)) return false;
  }
  return true;
}

}  // namespace quarrin
