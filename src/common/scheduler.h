#pragma once
// The main loop ("window thread") seen from the logic: posting work to it and timers
// whose handlers run on it.
#include <cstdint>
#include <functional>
#include <memory>

namespace corv {

// A timer whose handler runs on the window thread. Created by a Scheduler; owned by
// the caller; destroying it stops it. Window thread only.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void Start() = 0;  // (re)starts counting the interval from now
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
  // Changing the interval of a running timer restarts its period from now.
  virtual void SetInterval(uint32_t milliseconds) = 0;
  virtual uint32_t Interval() const = 0;
  // Single-shot timers stop themselves before their handler runs.
  virtual void SetSingleShot(bool singleShot) = 0;
  virtual bool SingleShot() const = 0;

  // Starts or stops, as a window library timer's Enabled property does.
  void SetEnabled(bool enabled) { enabled ? Start() : Stop(); }
};

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // Runs fn on the window thread later. Thread-safe: any thread may post.
  virtual void Post(std::function<void()> fn) = 0;
  // A stopped periodic timer with the given interval; window thread only.
  virtual std::unique_ptr<Timer> CreateTimer(uint32_t intervalMs, std::function<void()> onTick) = 0;
  // Runs work that is due now: posted functions and expired timers. Window thread only.
  virtual void ProcessPending() = 0;
  // Blocks the calling thread for about ms milliseconds (virtual time: advances it).
  virtual void Sleep(uint32_t milliseconds) = 0;
};

}  // namespace corv
