#include "app/MainThreadStallWatch.h"

#include "platform/core/ProcessInfo.h"
#include "platform/ui/NamedSingleShot.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tarvello {

platform::MainThreadWatchdog::Options MainThreadStallWatch::optionsOfThisRun() {
    platform::MainThreadWatchdog::Options options;
    auto seconds = [](const char* name) -> std::optional<double> {
        auto value = platform::ProcessInfo::current().environmentValue(name);
        if (!value || value->empty()) {
            return std::nullopt;
        }
        char* end = nullptr;
        auto parsed = std::strtod(value->c_str(), &end);
        if (end == nullptr || *end != '\0' || !(parsed >= 0)) {
            return std::nullopt;
        }
        return parsed;
    };
    if (auto interval = seconds("TARVELLO_STALL_LOG_INTERVAL")) {
        options.logInterval = *interval;
    }
    // Shorter turns are said too where a measurement wants them (the benchmarks); never under
    // 10 ms, which would say every turn.
    if (auto threshold = seconds("TARVELLO_STALL_THRESHOLD")) {
        options.threshold = std::max(*threshold, 0.01);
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
