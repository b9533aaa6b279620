// Records what a worker posts to its owner's mailbox, together with the text
// the message announces as the worker held it at the time of the post.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/worker/downloadthread.h"
#include "platform/messages.h"

namespace workertest {

struct Posted {
  std::string name;  // "START", "STATUS", ...
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::string text;  // the text the message announces; empty for the others
  std::uintptr_t sender = 0;
};

// The message's name without its prefix; "?" for an unknown id.
std::string MessageName(UINT id);

class MessageLog {
 public:
  MessageLog();
  // The worker whose getters give the texts; set before it runs.
  void Watch(const CDownloadThread* worker) { worker_ = worker; }
  // Or another source of the texts, asked with the message's id on the
  // posting thread.
  void WatchTexts(std::function<std::string(UINT id)> texts) { texts_ = std::move(texts); }
  const plat::MailboxPtr& Mailbox() const { return box_; }

  std::vector<Posted> All() const;
  // "NAME" or "NAME:text" per message, PROGRESS left out.
  std::vector<std::string> Lines() const;
  // The PROGRESS percentages in order.
  std::vector<LPARAM> Progress() const;
  void Clear();

 private:
  void Drain();

  plat::MailboxPtr box_;
  const CDownloadThread* worker_ = nullptr;
  std::function<std::string(UINT)> texts_;
  mutable std::mutex mutex_;
  std::vector<Posted> posted_;
};

}  // namespace workertest
