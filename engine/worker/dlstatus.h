// CDLStatus turns a flash plug-in's events into status and error texts,
// window messages and progress shares for the worker that runs the plug-in.
// It lives on the worker thread; the plug-in calls it through the worker's
// callback.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

// What the translator needs of its worker.
class IDLStatusOwner {
 public:
  virtual ~IDLStatusOwner() = default;
  virtual void SetStatusText(const std::string& text) = 0;
  // Adds a share to the worker's progress and posts the new percentage.
  virtual void AddProgress(double share) = 0;
  virtual void PostNotify(UINT message, LPARAM lParam = 0) = 0;
  // The port has to be closed and opened again (event 28).
  virtual int ReopenPort() = 0;
  // The flash name the loader reported (event 29).
  virtual void SetFlashType(const std::string& name) = 0;
};

class CDLStatus {
 public:
  explicit CDLStatus(IDLStatusOwner* owner) : owner_(owner) {}

  // Which events a build knows. The main program knows codes 0 to 48, shows
  // event 20 with a first number other than 0 as the hint to download the
  // application side apart, and announces the flash name of event 29; the
  // modem-side library knows 0 to 44 (any other code is a failure), always
  // shows the plain restart text and keeps the flash name to itself.
  struct Table {
    int lastCode = 48;
    bool restartHint = true;
    bool announceFlashType = true;
  };
  void SetTable(const Table& table);

  // One plug-in event: code, its three numbers (as a rule done, total,
  // chunk) and its text (a flash name for 29 and 34, else empty or null).
  void OnCallback(int code, DWORD a, DWORD b, DWORD c, const char* text);
  // Every run starts with the image byte counters at 0.
  void Reset();

  // The bytes counted so far for an image type (0 to 21, 153).
  DWORD ImageBytes(DWORD type) const;

 private:
  void SetStatus(const std::string& text);
  void AddProgress(double share);
  void Post(UINT message);
  // Stores the text and posts STATUS or ERROR.
  void Show(const std::string& text, bool error);
  void OnImageMissing(DWORD index);
  void OnImageProgress(DWORD type, DWORD chunk, DWORD size);
  void OnImageFailed(DWORD type, DWORD chunk, DWORD size);
  // The counter of a type; null (-1) for a type that has none.
  DWORD* Counter(DWORD type);
  static int CounterIndex(DWORD type);

  IDLStatusOwner* owner_;
  Table table_;
  std::array<DWORD, 23> counters_{};  // types 0 to 21, then 153
};
