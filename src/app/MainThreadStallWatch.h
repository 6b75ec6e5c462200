#pragma once

#include "platform/core/MainThreadWatchdog.h"
#include "platform/core/RealScheduler.h"

#include <QObject>

#include <memory>

namespace tarvello {

// The stall watchdog over the toolkit's event loop: a turn begins when the loop wakes and ends
// when it is about to wait again; each event handled names the place (the receiver's class and
// the event's type), and a main-queue task or a named single-shot timer (platform::singleShot)
// the work's type. Until the loop first waits, the place is the start-up. Made on the
// main thread once the application object exists; stop it before the application ends.
class MainThreadStallWatch final : public QObject {
public:
    explicit MainThreadStallWatch(platform::MainThreadWatchdog::Options options);
    // The launch's options: TARVELLO_STALL_LOG_INTERVAL (seconds) spaces the lines otherwise,
    // 0 says every stall as it ends, as the tests that look for stalls want;
    // TARVELLO_STALL_THRESHOLD (seconds) sets how long a turn is a stall.
    static platform::MainThreadWatchdog::Options optionsOfThisRun();
    ~MainThreadStallWatch() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    platform::MainThreadWatchdog watchdog_;
    // Names the main-queue task under way; none where the program runs another scheduler.
    std::shared_ptr<platform::RealScheduler> scheduler_;
    bool startedUp_ = false;
};

} // namespace tarvello
