#include "platform/ui/MainQueueBridge.h"

#include "platform/core/RealScheduler.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace tarvello::platform {

namespace {

// Qt keeps a timer's interval in an int of milliseconds (about 24.8 days): a longer wait is cut
// to a day, and the pump that ends it arms the timer again for what remains.
constexpr std::uint64_t longestTimerMilliseconds = 24ULL * 60 * 60 * 1000;
// A burst of main-queue work (thousands of windows arriving at once) runs in turns of about
// this long, with the window system's events and paints between them.
constexpr std::uint64_t turnBudgetNanoseconds = 10'000'000;

} // namespace

MainQueueBridge::MainQueueBridge(std::shared_ptr<RealScheduler> scheduler, QObject* parent)
    : QObject(parent), scheduler_(std::move(scheduler)) {
    scheduler_->adoptCurrentThreadAsMain();
    scheduler_->setMainWakeHandler([this] { requestPump(); });
    // An item waiting in an event loop of its own (a modal dialog) still runs what was added.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (std::exchange(pumpDeferred_, false)) {
                postPump();
            }
        });
    }
    requestPump();
}

MainQueueBridge::~MainQueueBridge() {
    scheduler_->setMainWakeHandler(nullptr);
}

void MainQueueBridge::requestPump() {
    // A pump's own work (a repeating timer arming its next tick) is seen when the pump re-arms
    // the timer.
    if (QThread::currentThread() == thread() && pumping_) {
        pumpDeferred_ = true;
        return;
    }
    postPump();
}

void MainQueueBridge::postPump() {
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

void MainQueueBridge::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    timer_.stop();
    pump();
}

void MainQueueBridge::pump() {
    auto wasPumping = std::exchange(pumping_, true);
    auto next = scheduler_->runDueMainWork(turnBudgetNanoseconds);
    pumping_ = wasPumping;
    pumpDeferred_ = false;
    if (!next) {
        timer_.stop();
        return;
    }
    auto now = scheduler_->clock().uptimeNanoseconds();
    auto waitNanoseconds = *next > now ? *next - now : 0;
    // Round up so the timer never fires just before the deadline and spins.
    auto milliseconds = std::min(waitNanoseconds / 1000000 + (waitNanoseconds % 1000000 != 0),
                                 longestTimerMilliseconds);
    armedWait_ = std::chrono::milliseconds(milliseconds);
    timer_.start(static_cast<int>(milliseconds), Qt::PreciseTimer, this);
}

std::optional<std::chrono::milliseconds> MainQueueBridge::armedWait() const {
    if (!timer_.isActive()) {
        return std::nullopt;
    }
    return armedWait_;
}

} // namespace tarvello::platform
