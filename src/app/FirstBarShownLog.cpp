#include "app/FirstBarShownLog.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessResources.h"
#include "platform/linux/LinuxProcesses.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvello {

namespace {

// The window of the bar's top-level widget (see BarWindow).
bool isBarWindow(const QWindow& window) {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == &window) {
            return widget->objectName() == QLatin1String("TarvelloBar");
        }
    }
    return false;
}

// Since the kernel started the process, loading its libraries included; none when /proc says
// nothing.
std::optional<double> millisecondsSinceProcessStart() {
    std::ifstream file("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    auto stat = platform::parseProcessStat(text);
    auto since = platform::bootClockMilliseconds();
    if (!stat || !since) {
        return std::nullopt;
    }
    return *since - static_cast<double>(stat->startTimeTicks) * 1e3 /
                        static_cast<double>(platform::processClockTicksPerSecond());
}

std::string wholeMilliseconds(double value) {
    return std::to_string(static_cast<long long>(std::lround(value)));
}

struct Waiting {
    double seconds = 0;
    std::function<void()> work;
};

bool hasShown = false;
std::vector<Waiting>& waiting() {
    static std::vector<Waiting> works;
    return works;
}

} // namespace

void FirstBarShownLog::install() {
    // Owned by the application, for a run that ends before any bar shows.
    qApp->installEventFilter(new FirstBarShownLog(qApp));
}

void FirstBarShownLog::afterShown(double seconds, std::function<void()> work) {
    if (hasShown) {
        platform::MainQueue::asyncAfter(seconds, std::move(work));
    } else {
        waiting().push_back({seconds, std::move(work)});
    }
}

bool FirstBarShownLog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Expose || !watched->isWindowType()) {
        return false;
    }
    auto* window = static_cast<QWindow*>(watched);
    if (!window->isExposed() || !isBarWindow(*window)) {
        return false;
    }
    const auto cpu = platform::processCPUMilliseconds();
    const auto since = millisecondsSinceProcessStart();
    platform::Log::component(
        "Launch", "first bar shown " + (since ? wholeMilliseconds(*since) + " ms" : "?") +
                      " after the process began, " + wholeMilliseconds(cpu) + " ms of CPU");
    qApp->removeEventFilter(this);
    deleteLater();
    hasShown = true;
    for (auto& [seconds, work] : std::exchange(waiting(), {})) {
        platform::MainQueue::asyncAfter(seconds, std::move(work));
    }
    return false;
}

} // namespace tarvello
