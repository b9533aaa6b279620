/*
 * Starts Run on a thread that holds its own shared_ptr to the object, and forwards running state,
 * waiting and priority to the platform thread.
 */
#include "engine/worker/cthread.h"

CThread::CThread() = default;

CThread::~CThread() = default;

bool CThread::Start() {
  if (IsRunning()) return true;
  // lock() returns null when no shared_ptr owns the object, so Start fails.
  std::shared_ptr<CThread> self = weak_from_this().lock();
  if (!self) return false;
  BeforeStart();
  return thread_.Start([self = std::move(self)] { self->Run(); });
}

bool CThread::IsRunning() const { return thread_.IsRunning(); }

DWORD CThread::Wait(DWORD milliseconds) { return thread_.Wait(milliseconds); }

// Negative priorities become a distance below the process priority, so -1 gives 1; zero or
// positive gives 0.
bool CThread::SetPriority(int priority) { return thread_.SetPriorityBelowProcess(priority < 0 ? -priority : 0); }
