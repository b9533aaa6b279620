// A normal download worker whose run is given by the test: it keeps the
// parameters it was started with, can set the texts the page reads, and
// posts to its page as a worker does.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/worker/normaldlthread.h"

class ScriptedWorker : public CNormalDlThread {
 public:
  using Body = std::function<void(ScriptedWorker&)>;
  ScriptedWorker(const std::string& port, const std::string& type, const plat::MailboxPtr& owner)
      : CNormalDlThread(port, type, owner) {}

  void SetBody(Body body) { body_ = std::move(body); }
  // What each run was started with, in order.
  std::vector<DownloadParam> Runs() const {
    std::lock_guard<std::mutex> l(mutex_);
    return runs_;
  }
  std::vector<NvParam> NvRuns() const {
    std::lock_guard<std::mutex> l(mutex_);
    return nvRuns_;
  }
  const std::string& Port() const { return portName_; }
  const std::string& Type() const { return portType_; }
  HANDLE StopEvent() const { return stopEvent_; }

  void Post(UINT msg, LPARAM lParam = 0) { PostNotify(msg, lParam); }
  void SetTexts(const std::string& status, const std::string& version = {}, const std::string& product = {},
                std::uint32_t esn = 0) {
    SetStatusText(status);
    SetSWVersion(version);
    SetProductName(product);
    SetEsn(esn);
  }

 protected:
  void Run() override {
    {
      std::lock_guard<std::mutex> l(mutex_);
      runs_.push_back(params_);
      nvRuns_.push_back(nv_);
    }
    if (body_) body_(*this);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<DownloadParam> runs_;
  std::vector<NvParam> nvRuns_;
  Body body_;
};
