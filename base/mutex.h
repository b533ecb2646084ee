// A mutex, its scoped lock and a condition variable that Clang's
// thread-safety analysis understands (GCC's standard library carries no
// annotations). Built on a slim reader/writer lock and a Windows condition
// variable: neither costs a kernel object, and both are ready without setup.
//
//   Mutex mutex_;
//   std::deque<Job> jobs_ TANDREL_GUARDED_BY(mutex_);
//   ...
//   MutexLock lock(mutex_);
//   while (jobs_.empty()) changed_.Wait(lock);
//
// A wait's condition is written as a loop at the caller, not as a lambda: the
// analysis looks at a lambda without the caller's locks.
#pragma once

#include <windows.h>

#include <chrono>

#include "base/thread_annotations.h"

namespace tandrel {

class TANDREL_CAPABILITY("mutex") Mutex {
 public:
  Mutex() noexcept = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() noexcept TANDREL_ACQUIRE() { AcquireSRWLockExclusive(&lock_); }
  void Unlock() noexcept TANDREL_RELEASE() { ReleaseSRWLockExclusive(&lock_); }

 private:
  friend class ConditionVariable;
  SRWLOCK lock_ = SRWLOCK_INIT;
};

// Holds a mutex from construction to destruction; Unlock and Lock let go of
// it for a stretch in between.
class TANDREL_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) noexcept TANDREL_ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~MutexLock() TANDREL_RELEASE() {
    if (held_) mutex_.Unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void Unlock() noexcept TANDREL_RELEASE() {
    mutex_.Unlock();
    held_ = false;
  }
  void Lock() noexcept TANDREL_ACQUIRE() {
    mutex_.Lock();
    held_ = true;
  }

 private:
  friend class ConditionVariable;
  Mutex& mutex_;
  bool held_ = true;
};

// Waits release the lock while they sleep and hold it again when they return;
// a wake-up may come without a change, so every wait sits in a loop.
class ConditionVariable {
 public:
  using Clock = std::chrono::steady_clock;

  ConditionVariable() noexcept = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  void WakeAll() noexcept { WakeAllConditionVariable(&cv_); }
  void WakeOne() noexcept { WakeConditionVariable(&cv_); }

  void Wait(MutexLock& lock) noexcept { Sleep(lock, INFINITE); }
  // Sleeps at most until `until`; false once it has come (without sleeping).
  bool WaitUntil(MutexLock& lock, Clock::time_point until) noexcept;

 private:
  void Sleep(MutexLock& lock, DWORD milliseconds) noexcept {
    SleepConditionVariableSRW(&cv_, &lock.mutex_.lock_, milliseconds, 0);
  }
  CONDITION_VARIABLE cv_ = CONDITION_VARIABLE_INIT;
};

inline bool ConditionVariable::WaitUntil(MutexLock& lock, Clock::time_point until) noexcept {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  if (left <= 0) return false;
  Sleep(lock, static_cast<DWORD>(left < INFINITE - 1 ? left : INFINITE - 1));
  return true;
}

}  // namespace tandrel
