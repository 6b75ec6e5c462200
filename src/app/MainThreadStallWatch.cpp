#include "app/MainThreadStallWatch.h"

#include "platform/core/ProcessInfo.h"
#include "platform/ui/NamedSingleShot.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QTimer>

#include <cstdlib>

namespace tarvello {

platform::MainThreadWatchdog::Options MainThreadStallWatch::optionsOfThisRun() {
    platform::MainThreadWatchdog::Options options;
    auto interval =
        platform::ProcessInfo::current().environmentValue("TARVELLO_STALL_LOG_INTERVAL");
    if (interval && !interval->empty()) {
        char* end = nullptr;
        auto seconds = std::strtod(interval->c_str(), &end);
        if (end != nullptr && *end == '\0' && seconds >= 0) {
            options.logInterval = seconds;
        }
    }
    return options;
}

MainThreadStallWatch::MainThreadStallWatch(platform::MainThreadWatchdog::Options options)
    : watchdog_(options) {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher != nullptr) {
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { watchdog_.busy(); });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            startedUp_ = true;
            watchdog_.idle();
        });
    }
    QCoreApplication::instance()->installEventFilter(this);
    scheduler_ = std::dynamic_pointer_cast<platform::RealScheduler>(
        platform::Scheduler::serviceSlot().shared());
    if (scheduler_) {
        scheduler_->setMainTaskObserver(
            [this](const std::type_info* task) { watchdog_.task(task); });
    }
    platform::setSingleShotObserver([this](const std::type_info* work) { watchdog_.task(work); });
}

MainThreadStallWatch::~MainThreadStallWatch() {
    platform::setSingleShotObserver(nullptr);
    if (scheduler_) {
        scheduler_->setMainTaskObserver(nullptr);
    }
    if (auto* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

bool MainThreadStallWatch::eventFilter(QObject* watched, QEvent* event) {
    // Until the loop first waits the program starts up, a first bar shown on the way: the stall
    // is said as the start-up's, not as that of whichever event it sent last.
    if (!startedUp_) {
        watchdog_.busy("the start-up", watched->metaObject()->className());
        return false;
    }
    // A timer's owner says what its timeout runs; "QTimer" alone says nothing.
    if (event->type() == QEvent::Timer && watched->parent() && qobject_cast<QTimer*>(watched)) {
        watchdog_.busy(watched->parent()->metaObject()->className(), "QTimer");
        return false;
    }
    static const auto types = QMetaEnum::fromType<QEvent::Type>();
    watchdog_.busy(watched->metaObject()->className(), types.valueToKey(event->type()));
    return false;
}

} // namespace tarvello
