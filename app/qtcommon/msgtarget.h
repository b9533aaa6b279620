// A window's side of the mailboxes: what any thread posts to a window becomes
// a queued event on the window's own (user-interface) thread, where the
// window's WindowProc handles it. A window may hand out several mailboxes
// (a page gives each generation of its workers a fresh one); closing one drops
// whatever is still queued in it and everything posted to it later.
#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "platform/messages.h"

class CMsgTarget {
 public:
  CMsgTarget();
  virtual ~CMsgTarget();  // closes every mailbox
  CMsgTarget(const CMsgTarget&) = delete;
  CMsgTarget& operator=(const CMsgTarget&) = delete;

  // The window's own mailbox (list-control clicks and the like).
  const plat::MailboxPtr& WindowMailbox() const { return window_; }
  // Posts to the window's own mailbox; false once it is closed.
  bool PostMessage(UINT id, WPARAM wParam, LPARAM lParam, std::uintptr_t sender = 0);

  // A further mailbox whose posts reach the same WindowProc.
  plat::MailboxPtr CreateMailbox();
  // Closes one mailbox: its queued and later posts are dropped.
  void CloseMailbox(const plat::MailboxPtr& box);

  // Handles everything queued now (tests call it to flush posts at once).
  void DrainMessages();

 protected:
  virtual void WindowProc(const plat::Message& msg) = 0;

 private:
  struct Relay;
  class Drainer;
  std::shared_ptr<Relay> relay_;
  std::unique_ptr<QObject> drainer_;
  plat::MailboxPtr window_;
  std::vector<plat::MailboxPtr> boxes_;
};
