// A DownloadCallback that records every event, for tests of the plug-ins.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"
#include "plugins/common/download_callback.h"

namespace plugintest {

struct Event {
  Event(int code, DWORD a = 0, DWORD b = 0, DWORD c = 0, std::string text = "")
      : code(code), a(a), b(b), c(c), text(std::move(text)) {}
  int code;
  DWORD a, b, c;
  std::string text;
  bool operator==(const Event&) const = default;
};

inline void PrintTo(const Event& e, std::ostream* os) {
  *os << "{" << e.code << ", 0x" << std::hex << e.a << ", 0x" << e.b << ", 0x" << e.c << std::dec;
  if (!e.text.empty()) *os << ", \"" << e.text << "\"";
  *os << "}";
}

class EventRecorder {
 public:
  static void Callback(int code, DWORD a, DWORD b, DWORD c, const char* text, void* context) {
    auto* self = static_cast<EventRecorder*>(context);
    self->events.emplace_back(code, a, b, c, text ? text : "(null)");
    if (self->onEvent) self->onEvent(self->events.back());
  }
  DownloadCallback callback() const { return &Callback; }
  void* context() { return this; }

  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const auto& e : events) codes.push_back(e.code);
    return codes;
  }
  // The events with one of the codes, in order.
  std::vector<Event> Only(std::initializer_list<int> codes) const {
    std::vector<Event> out;
    for (const auto& e : events)
      for (int c : codes)
        if (e.code == c) out.push_back(e);
    return out;
  }

  // The last n events (all of them when there are fewer).
  std::vector<Event> Last(std::size_t n) const {
    return std::vector<Event>(events.end() - static_cast<std::ptrdiff_t>(std::min(n, events.size())), events.end());
  }

  std::vector<Event> events;
  std::function<void(const Event&)> onEvent;  // called after each event is recorded
};

}  // namespace plugintest
