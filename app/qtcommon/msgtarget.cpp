#include "app/qtcommon/msgtarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <mutex>

namespace {
const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

// Shared with every mailbox's wake-up, which runs on the posting thread: it
// may outlive the window, so the window clears it before it goes.
struct CMsgTarget::Relay {
  std::mutex mutex;
  QObject* receiver = nullptr;
  std::atomic<bool> pending{false};

  void Wake() {
    if (pending.exchange(true)) return;  // one drain event serves many posts
    std::lock_guard<std::mutex> lock(mutex);
    if (receiver) QCoreApplication::postEvent(receiver, new QEvent(kDrainEvent));
  }
};

class CMsgTarget::Drainer : public QObject {
 public:
  explicit Drainer(CMsgTarget* owner) : owner_(owner) {}
  bool event(QEvent* e) override {
    if (e->type() != kDrainEvent) return QObject::event(e);
    owner_->DrainMessages();
    return true;
  }

 private:
  CMsgTarget* owner_;
};

CMsgTarget::CMsgTarget() : relay_(std::make_shared<Relay>()), drainer_(std::make_unique<Drainer>(this)) {
  relay_->receiver = drainer_.get();
  window_ = CreateMailbox();
}

CMsgTarget::~CMsgTarget() {
  {
    std::lock_guard<std::mutex> lock(relay_->mutex);
    relay_->receiver = nullptr;
  }
  for (auto& box : boxes_) box->Close();
  boxes_.clear();
}

bool CMsgTarget::PostMessage(UINT id, WPARAM wParam, LPARAM lParam, std::uintptr_t sender) {
  return window_->Post(id, wParam, lParam, sender);
}

plat::MailboxPtr CMsgTarget::CreateMailbox() {
  auto box = std::make_shared<plat::Mailbox>();
  std::weak_ptr<Relay> relay = relay_;
  box->SetWakeup([relay] {
    if (auto r = relay.lock()) r->Wake();
  });
  boxes_.push_back(box);
  return box;
}

void CMsgTarget::CloseMailbox(const plat::MailboxPtr& box) {
  if (!box) return;
  box->Close();
  std::erase(boxes_, box);
}

void CMsgTarget::DrainMessages() {
  relay_->pending = false;
  // A handler may replace mailboxes (a refresh) or run a modal loop that
  // drains too, so the list is looked at afresh for every message.
  for (;;) {
    std::optional<plat::Message> msg;
    for (size_t i = 0; i < boxes_.size() && !msg; ++i) {
      plat::MailboxPtr box = boxes_[i];
      msg = box->TryTake();
    }
    if (!msg) return;
    WindowProc(*msg);
  }
}
