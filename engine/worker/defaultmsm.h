// The Multi-Download page's Default MSM choice, as its workers ask for it
// from their own threads. The answer comes from a copy of the selection that
// the page keeps under a lock, so a worker never waits for the
// user-interface thread.
#pragma once

#include <mutex>
#include <string>

class IDefaultMsmSource {
 public:
  virtual ~IDefaultMsmSource() = default;
  // The selected MSM type name; empty when nothing is selected.
  virtual std::string GetDefaultMsm() const = 0;
};

// A ready-made source: the page sets the text whenever the selection
// changes.
class CDefaultMsmChoice : public IDefaultMsmSource {
 public:
  void SetDefaultMsm(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
  }
  std::string GetDefaultMsm() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return name_;
  }

 private:
  mutable std::mutex mutex_;
  std::string name_;
};
