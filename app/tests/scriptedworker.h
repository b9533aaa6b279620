// A download worker whose run is given by the test: it keeps what it was
// started with, can set the texts the page reads, and posts to its page as a
// worker does. ScriptedWorker is the normal worker; the ISO-area and
// saved-image workers come as ScriptedWorkerT of their class.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/worker/corvexthread.h"
#include "engine/worker/isodlthread.h"
#include "engine/worker/normaldlthread.h"

// What a run was started with.
struct RunRecord {
  DownloadParam params;  // normal worker
  NvParam nv;
  bool isoJob = false;  // ISO-area worker
  std::string isoPath;
  std::string folder;  // saved-image worker
};

template <class Base>
class ScriptedWorkerT : public Base {
 public:
  using Body = std::function<void(ScriptedWorkerT&)>;
  ScriptedWorkerT(const std::string& port, const std::string& type, const plat::MailboxPtr& owner)
      : Base(port, type, owner) {}

  void SetBody(Body body) { body_ = std::move(body); }
  // What each run was started with, in order.
  std::vector<RunRecord> Records() const {
    std::lock_guard<std::mutex> l(mutex_);
    return records_;
  }
  std::vector<DownloadParam> Runs() const {
    std::vector<DownloadParam> out;
    for (const RunRecord& r : Records()) out.push_back(r.params);
    return out;
  }
  std::vector<NvParam> NvRuns() const {
    std::vector<NvParam> out;
    for (const RunRecord& r : Records()) out.push_back(r.nv);
    return out;
  }
  const std::string& Port() const { return this->portName_; }
  const std::string& Type() const {
    if constexpr (std::is_base_of_v<CISODLThread, Base>) return this->dlType_;
    else return this->portType_;
  }
  HANDLE StopEvent() const { return this->stopEvent_; }

  void Post(UINT msg, LPARAM lParam = 0) { this->PostNotify(msg, lParam); }
  void SetFlash(const std::string& name) { this->SetFlashType(name); }
  // The MSM type name a run takes for a phone that reports no chip code.
  std::string MsmTypeWithoutChipCode() {
    this->chipCode_.clear();
    this->ReadMsmType();
    return this->msmType_;
  }
  void SetTexts(const std::string& status, const std::string& version = {}, const std::string& product = {},
                std::uint32_t esn = 0) {
    this->SetStatusText(status);
    this->SetSWVersion(version);
    this->SetProductName(product);
    this->SetEsn(esn);
  }

 protected:
  void Run() override {
    RunRecord r;
    r.nv = this->nv_;
    if constexpr (std::is_base_of_v<CNormalDlThread, Base>) r.params = this->params_;
    if constexpr (std::is_base_of_v<CISODLThread, Base>) {
      r.isoJob = this->isoJob_;
      r.isoPath = this->isoPath_;
      // The image holds for one run, as with the real worker.
      this->isoJob_ = false;
      this->isoPath_.clear();
    }
    if constexpr (std::is_base_of_v<CCorvexThread, Base>) r.folder = this->folder_;
    {
      std::lock_guard<std::mutex> l(mutex_);
      records_.push_back(r);
    }
    if (body_) body_(*this);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RunRecord> records_;
  Body body_;
};

using ScriptedWorker = ScriptedWorkerT<CNormalDlThread>;
