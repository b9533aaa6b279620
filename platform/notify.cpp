/*
 * Routes each notice to the installed sink, or, when no sink is installed, into a list of at most
 * 1000 unshown notices. The sink is copied under the mutex and called outside it.
 */
#include "platform/notify.h"

#include <mutex>
#include <utility>

namespace plat {
namespace {

std::mutex g_mutex;
NoticeSink g_sink;
std::vector<UserNotice> g_unshown;

void Deliver(UserNotice notice) {
  NoticeSink sink;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_sink) {
      // Once 1000 notices are kept, newer ones are dropped, so the list cannot grow without bound.
      if (g_unshown.size() < 1000) g_unshown.push_back(std::move(notice));
      return;
    }
    sink = g_sink;
  }
  // Called without the lock, so a sink may itself show a notice or replace the sink.
  sink(notice);
}

}  // namespace

void SetNoticeSink(NoticeSink sink) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_sink = std::move(sink);
}

void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  Deliver({UserNotice::Kind::MessageBox, text, caption, flags});
}

void MessageBeep(unsigned type) { Deliver({UserNotice::Kind::Beep, {}, {}, type}); }

std::vector<UserNotice> TakeUnshownNotices() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::exchange(g_unshown, {});
}

}  // namespace plat
