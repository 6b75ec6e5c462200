#include "app/FirstBarShownLog.h"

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

} // namespace

void FirstBarShownLog::install() {
    // Owned by the application, for a run that ends before any bar shows.
    qApp->installEventFilter(new FirstBarShownLog(qApp));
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
    return false;
}

} // namespace tarvello
