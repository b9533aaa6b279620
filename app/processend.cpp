#include "app/processend.h"

#include <cstdlib>
#include <utility>

namespace {
std::function<void(int)>& Hook() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

void EndProcessNow(int code) {
  if (Hook()) {
    Hook()(code);
    return;
  }
  std::_Exit(code);
}

void SetProcessEndForTesting(std::function<void(int)> hook) { Hook() = std::move(hook); }
