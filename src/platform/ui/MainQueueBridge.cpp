#include "platform/ui/MainQueueBridge.h"

#include "platform/core/RealScheduler.h"

#include <QMetaObject>

namespace tarvello::platform {

MainQueueBridge::MainQueueBridge(std::shared_ptr<RealScheduler> scheduler, QObject* parent)
    : QObject(parent), scheduler_(std::move(scheduler)) {
    scheduler_->adoptCurrentThreadAsMain();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &MainQueueBridge::pump);
    scheduler_->setMainWakeHandler([this] { requestPump(); });
    requestPump();
}

MainQueueBridge::~MainQueueBridge() {
    scheduler_->setMainWakeHandler(nullptr);
}

void MainQueueBridge::requestPump() {
    if (pumpRequested_.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            pumpRequested_.store(false);
            pump();
        },
        Qt::QueuedConnection);
}

void MainQueueBridge::pump() {
    auto next = scheduler_->runDueMainWork();
    if (!next) {
        timer_.stop();
        return;
    }
    auto now = scheduler_->clock().uptimeNanoseconds();
    auto waitNanoseconds = *next > now ? *next - now : 0;
    // Round up so the timer never fires just before the deadline and spins.
    timer_.start(static_cast<int>((waitNanoseconds + 999999) / 1000000));
}

} // namespace tarvello::platform
