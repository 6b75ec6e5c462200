#include "platform/ui/QtDisplays.h"

#include "platform/desktop/Displays.h"
#include "platform/ui/X11Monitors.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include <cmath>
#include <stdexcept>

namespace tarvello::platform {

namespace {

ToolkitRect toolkit(const QRect& rect) {
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

// Root pixels to the toolkit's coordinates on a screen whose top left corner is `origin`: the
// toolkit keeps that corner where the root has it and scales from there.
QRect logical(const QRect& native, const QPoint& origin, double scale) {
    auto scaled = [scale](int distance) { return int(std::lround(distance / scale)); };
    return QRect(origin + QPoint(scaled(native.x() - origin.x()), scaled(native.y() - origin.y())),
                 QSize(scaled(native.width()), scaled(native.height())));
}

// The toolkit's screens on its own X screen (the primary screen's), which RandR's monitors
// describe on X11.
bool onToolkitXScreen(QScreen* screen) {
    auto* primary = QGuiApplication::primaryScreen();
    return primary && primary->virtualSiblings().contains(screen);
}

double primaryScale() {
    auto* primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1;
}

const X11Monitor& primaryMonitor(const X11MonitorLayout& layout) {
    auto found = std::find_if(layout.monitors.begin(), layout.monitors.end(),
                              [](const X11Monitor& monitor) { return monitor.isPrimary; });
    return found == layout.monitors.end() ? layout.monitors.front() : *found;
}

ToolkitRect primaryGeometry() {
    if (auto layout = currentX11MonitorLayout()) {
        const auto& monitor = primaryMonitor(*layout).geometry;
        return toolkit(logical(monitor, monitor.topLeft(), primaryScale()));
    }
    auto* primary = QGuiApplication::primaryScreen();
    return primary ? toolkit(primary->geometry()) : ToolkitRect{};
}

// A RandR monitor, with what the toolkit's screen of its name tells beyond its place.
ScreenDescription describeMonitor(const X11Monitor& monitor, const QRect& workArea,
                                  QScreen* screen) {
    ScreenDescription description;
    if (screen) {
        description = QtDisplays::describe(*screen);
    } else {
        description.name = monitor.name.toStdString();
        description.devicePixelRatio = primaryScale();
    }
    auto origin = monitor.geometry.topLeft();
    auto geometry = logical(monitor.geometry, origin, description.devicePixelRatio);
    auto available = workArea.isValid() ? monitor.geometry & workArea : monitor.geometry;
    if (!screen || screen->geometry() != geometry) {
        description.availableGeometry =
            toolkit(logical(available.isValid() ? available : monitor.geometry, origin,
                            description.devicePixelRatio));
    }
    description.geometry = toolkit(geometry);
    description.isPrimary = monitor.isPrimary;
    return description;
}

// Both desktop spaces flip about the desktop's primary display, which in a scenario run is not
// the toolkit's primary screen; the screen stands in while no desktop is installed.
double primaryDisplayHeight() {
    try {
        if (auto displays = Displays::screens(); !displays.empty()) {
            return displays.front().bounds.maxY();
        }
    } catch (const std::logic_error&) {
    }
    return primaryGeometry().height;
}

QRect rounded(const ToolkitRect& rect) {
    return QRect(int(std::lround(rect.x)), int(std::lround(rect.y)), int(std::lround(rect.width)),
                 int(std::lround(rect.height)));
}

} // namespace

QtDisplays::QtDisplays(std::shared_ptr<DisplayMirrorTarget> desktop)
    : mirror_(std::move(desktop)), monitors_([this] { update(); }) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        update();
    });
    // Queued: while the signal runs the screen is still listed.
    connect(application, &QGuiApplication::screenRemoved, this, &QtDisplays::update,
            Qt::QueuedConnection);
    connect(application, &QGuiApplication::primaryScreenChanged, this, &QtDisplays::update);
    for (auto* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    update();
}

void QtDisplays::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &QtDisplays::update);
    connect(screen, &QScreen::availableGeometryChanged, this, &QtDisplays::update);
}

ScreenDescription QtDisplays::describe(const QScreen& screen) {
    ScreenDescription description;
    description.name = screen.name().toStdString();
    description.manufacturer = screen.manufacturer().toStdString();
    description.model = screen.model().toStdString();
    description.serialNumber = screen.serialNumber().toStdString();
    description.geometry = toolkit(screen.geometry());
    description.availableGeometry = toolkit(screen.availableGeometry());
    description.devicePixelRatio = screen.devicePixelRatio();
    description.isPrimary = &screen == QGuiApplication::primaryScreen();
    return description;
}

std::vector<QtDisplays::Described> QtDisplays::describeScreens() {
    auto screens = QGuiApplication::screens();
    auto desktopOf = [&](QScreen* screen) {
        auto siblings = screen->virtualSiblings();
        auto first = std::find_if(screens.begin(), screens.end(),
                                  [&](QScreen* other) { return siblings.contains(other); });
        return int(first - screens.begin());
    };
    std::vector<Described> described;
    auto layout = currentX11MonitorLayout();
    auto* primary = QGuiApplication::primaryScreen();
    if (layout && primary) {
        for (const auto& monitor : layout->monitors) {
            auto found = std::find_if(screens.begin(), screens.end(), [&](QScreen* screen) {
                return onToolkitXScreen(screen) && screen->name() == monitor.name;
            });
            auto* screen = found == screens.end() ? nullptr : *found;
            described.push_back({describeMonitor(monitor, layout->workArea, screen), screen, {}});
            described.back().description.virtualDesktop = desktopOf(primary);
        }
        // RandR names no primary monitor: the first one counts, as for the toolkit.
        if (std::none_of(described.begin(), described.end(),
                         [](const Described& entry) { return entry.description.isPrimary; })) {
            described.front().description.isPrimary = true;
        }
    }
    for (auto* screen : screens) {
        if (layout && primary && onToolkitXScreen(screen)) {
            continue;
        }
        described.push_back({describe(*screen), screen, {}});
        described.back().description.virtualDesktop = desktopOf(screen);
    }
    std::vector<ScreenDescription> descriptions;
    for (auto& entry : described) {
        entry.unarranged = entry.description.geometry;
        descriptions.push_back(entry.description);
    }
    DisplayMirror::arrangeVirtualDesktops(descriptions);
    for (std::size_t index = 0; index < described.size(); ++index) {
        described[index].description = descriptions[index];
    }
    return described;
}

std::vector<ScreenDescription> QtDisplays::describeAll() {
    std::vector<ScreenDescription> descriptions;
    for (auto& entry : describeScreens()) {
        descriptions.push_back(std::move(entry.description));
    }
    return descriptions;
}

QPoint QtDisplays::arrangedOffset(const QScreen* screen) {
    for (const auto& entry : describeScreens()) {
        if (entry.screen == screen) {
            return rounded(entry.description.geometry).topLeft() -
                   rounded(entry.unarranged).topLeft();
        }
    }
    return {};
}

void QtDisplays::place(QWidget& window, const QRect& rect) {
    for (const auto& entry : describeScreens()) {
        auto geometry = rounded(entry.description.geometry);
        if (!geometry.contains(rect.center())) {
            continue;
        }
        auto* screen = entry.screen ? entry.screen : QGuiApplication::primaryScreen();
        if (screen && (!window.screen() || !window.screen()->virtualSiblings().contains(screen))) {
            window.setScreen(screen);
        }
        window.setGeometry(
            rect.translated(rounded(entry.unarranged).topLeft() - geometry.topLeft()));
        return;
    }
    window.setGeometry(rect);
}

QRect QtDisplays::geometryOf(const QWidget& window) {
    return window.geometry().translated(arrangedOffset(window.screen()));
}

QRect QtDisplays::frameGeometryOf(const QWidget& window) {
    return window.frameGeometry().translated(arrangedOffset(window.screen()));
}

void QtDisplays::update() {
    mirror_.update(describeAll());
}

std::optional<std::uint32_t> QtDisplays::displayID(const QScreen* screen) const {
    auto described = describeScreens();
    std::vector<ScreenDescription> descriptions;
    for (const auto& entry : described) {
        descriptions.push_back(entry.description);
    }
    for (std::size_t index = 0; index < described.size(); ++index) {
        if (described[index].screen == screen) {
            return mirror_.displayID(descriptions, index);
        }
    }
    return std::nullopt;
}

DesktopRect QtDisplays::desktopRect(const QRect& rect) {
    return platform::desktopRect(toolkit(rect), primaryGeometry());
}

ScreenRect QtDisplays::screenRect(const QRect& rect) {
    return toScreenSpace(desktopRect(rect), primaryDisplayHeight());
}

ScreenPoint QtDisplays::screenPoint(const QPointF& toolkit) {
    return screenPointConverter()(toolkit.x(), toolkit.y());
}

std::function<ScreenPoint(double, double)> QtDisplays::screenPointConverter() {
    auto primary = primaryGeometry();
    auto height = primaryDisplayHeight();
    return [primary, height](double x, double y) {
        return toScreenSpace(DesktopPoint{x - primary.x, y - primary.y}, height);
    };
}

QPointF QtDisplays::toolkitPoint(ScreenPoint point) {
    auto primary = primaryGeometry();
    auto desktop = toDesktopSpace(point, primaryDisplayHeight());
    return {desktop.x + primary.x, desktop.y + primary.y};
}

QRect QtDisplays::toolkitRect(const DesktopRect& rect) {
    return rounded(platform::toolkitRect(rect, primaryGeometry()));
}

QRect QtDisplays::toolkitRect(const ScreenRect& rect) {
    return toolkitRect(toDesktopSpace(rect, primaryDisplayHeight()));
}

} // namespace tarvello::platform
