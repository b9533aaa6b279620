/*
 * Turns each message a worker posts into a Posted record that has a readable name and, for the
 * messages that announce a text, the text read from the watched worker's getters or from the
 * WatchTexts function. The constructor creates the mailbox and sets its wakeup to call Drain.
 * Drain takes every waiting message, builds its record and appends it under the mutex. All copies
 * the records out under the same mutex, and Lines and Progress filter that copy. Drain reads
 * worker_ and texts_ without the lock, so Watch or WatchTexts must be set before any message
 * arrives.
 */
#include "engine/worker/tests/message_log.h"

#include "engine/common/workermessages.h"

namespace workertest {

std::string MessageName(UINT id) {
  struct Name {
    // Held by reference to the message constant rather than copied into the table.
    const UINT& id;
    const char* name;
  };
  static const Name kNames[] = {
      {WM_DETECTTHREAD_FOUNDPHONE, "FOUNDPHONE"}, {WM_DETECTTHREAD_NOPHONE, "NOPHONE"},
      {WM_DETECTTHREAD_GETVERSION, "GETVERSION"}, {WM_DETECTTHREAD_GETTYPE, "GETTYPE"},
      {WM_DOWNLOADTHREAD_GETESNMEID, "GETESNMEID"}, {WM_DOWNLOADTHREAD_START, "START"},
      {WM_DOWNLOADTHREAD_END, "END"}, {WM_DOWNLOADTHREAD_PROGRESS, "PROGRESS"},
      {WM_DOWNLOADTHREAD_STATUS, "STATUS"}, {WM_DOWNLOADTHREAD_ERROR, "ERROR"},
      {WM_DOWNLOADTHREAD_SUCCESS, "SUCCESS"}, {WM_DOWNLOADTHREAD_MEITNOTSUP, "MEITNOTSUP"},
      {WM_DOWNLOADTHREAD_WAIT, "WAIT"}, {WM_DOWNLOADTHREAD_CONTINUE, "CONTINUE"},
      {WM_DOWNLOADTHREAD_GETFLASHTYPE, "GETFLASHTYPE"},
  };
  // Linear scan: with a duplicated id the first entry wins, and an id that is not listed falls
  // through to "?".
  for (const Name& n : kNames) {
    if (n.id == id) return n.name;
  }
  return "?";
}

MessageLog::MessageLog() : box_(std::make_shared<plat::Mailbox>()) {
  // The wakeup captures this, so the log must outlive every wakeup the mailbox runs.
  box_->SetWakeup([this] { Drain(); });
}

void MessageLog::Drain() {
  // Runs on the posting thread right after the post: the worker's texts are
  // still the ones it stored for this message.
  while (auto m = box_->TryTake()) {
    Posted p{MessageName(m->id), m->wParam, m->lParam, {}, m->sender};
    // A watched worker takes precedence, and texts_ is asked only when no worker is set. Any id
    // not listed below keeps an empty text.
    if (worker_) {
      if (m->id == WM_DOWNLOADTHREAD_STATUS || m->id == WM_DOWNLOADTHREAD_ERROR ||
          m->id == WM_DOWNLOADTHREAD_SUCCESS) {
        p.text = worker_->GetStatusText();
      } else if (m->id == WM_DOWNLOADTHREAD_GETESNMEID) {
        p.text = worker_->GetESNMEID();
      } else if (m->id == WM_DETECTTHREAD_GETVERSION) {
        p.text = worker_->GetSWVersion();
      } else if (m->id == WM_DETECTTHREAD_GETTYPE) {
        p.text = worker_->GetProductName();
      } else if (m->id == WM_DOWNLOADTHREAD_GETFLASHTYPE) {
        p.text = worker_->GetFlashType();
      }
    } else if (texts_) {
      p.text = texts_(m->id);
    }
    // Only the append is locked, so the getters and texts_ run outside the mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(p));
  }
}

std::vector<Posted> MessageLog::All() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy, so Lines and Progress iterate without holding the lock.
  return posted_;
}

std::vector<std::string> MessageLog::Lines() const {
  std::vector<std::string> lines;
  for (const Posted& p : All()) {
    // PROGRESS is dropped here; Progress collects its lParam values instead.
    if (p.name == "PROGRESS") continue;
    lines.push_back(p.text.empty() ? p.name : p.name + ":" + p.text);
  }
  return lines;
}

void MessageLog::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  posted_.clear();
}

std::vector<LPARAM> MessageLog::Progress() const {
  std::vector<LPARAM> values;
  for (const Posted& p : All()) {
    if (p.name == "PROGRESS") values.push_back(p.lParam);
  }
  return values;
}

}  // namespace workertest
