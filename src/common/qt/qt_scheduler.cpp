/*
 * Implements Scheduler on Qt. Posted functions become queued invocations on the application
 * object, so they run in its event loop. Each QtTimer owns a QTimer and forwards its timeouts to
 * the handler. ProcessPending and Sleep hand over to QCoreApplication and QThread.
 */
#include "common/qt/qt_scheduler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <utility>

namespace corv {

namespace {

class QtTimer final : public Timer {
 public:
  QtTimer(uint32_t interval, std::function<void()> onTick) : onTick_(std::move(onTick)) {
    // Precise timers: the window library's timers tick to the millisecond, and the
    // receiver's processing and the displays rely on steady periods.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(static_cast<int>(interval));
    // The connection has timer_ as sender, so it ends when timer_ is destroyed along with this
    // object.
    QObject::connect(&timer_, &QTimer::timeout, [this] { onTick_(); });
  }
  void Start() override { timer_.start(); }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }
  void SetInterval(uint32_t ms) override { timer_.setInterval(static_cast<int>(ms)); }  // restarts when active
  uint32_t Interval() const override { return static_cast<uint32_t>(timer_.interval()); }
  void SetSingleShot(bool singleShot) override { timer_.setSingleShot(singleShot); }
  bool SingleShot() const override { return timer_.isSingleShot(); }

 private:
  QTimer timer_;
  std::function<void()> onTick_;
};

}  // namespace

QtScheduler::QtScheduler() = default;
QtScheduler::~QtScheduler() = default;

void QtScheduler::Post(std::function<void()> fn) {
  // Queued on the application object, fn runs in that object's thread's event loop after the
  // current handler returns, even when posted from that same thread.
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

std::unique_ptr<Timer> QtScheduler::CreateTimer(uint32_t intervalMs, std::function<void()> onTick) {
  return std::make_unique<QtTimer>(intervalMs, std::move(onTick));
}

void QtScheduler::ProcessPending() {
  // Handles only events already waiting and returns without blocking for new ones.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtScheduler::Sleep(uint32_t milliseconds) {
  // Blocks without handling events, so nothing posted or timed runs on this thread meanwhile.
  QThread::msleep(milliseconds);
}

}  // namespace corv
