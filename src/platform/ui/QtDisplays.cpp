#include "platform/ui/QtDisplays.h"

#include "platform/desktop/Displays.h"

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

ToolkitRect primaryGeometry() {
    auto* primary = QGuiApplication::primaryScreen();
    return primary ? toolkit(primary->geometry()) : ToolkitRect{};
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

QtDisplays::QtDisplays(std::shared_ptr<DisplayMirrorTarget> desktop) : mirror_(std::move(desktop)) {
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

std::vector<ScreenDescription> QtDisplays::describeAll() {
    auto screens = QGuiApplication::screens();
    std::vector<ScreenDescription> descriptions;
    for (auto* screen : screens) {
        descriptions.push_back(describe(*screen));
        auto siblings = screen->virtualSiblings();
        auto first = std::find_if(screens.begin(), screens.end(),
                                  [&](QScreen* other) { return siblings.contains(other); });
        descriptions.back().virtualDesktop = int(first - screens.begin());
    }
    DisplayMirror::arrangeVirtualDesktops(descriptions);
    return descriptions;
}

QPoint QtDisplays::arrangedOffset(const QScreen* screen) {
    auto screens = QGuiApplication::screens();
    auto index = screens.indexOf(screen);
    if (index < 0) {
        return {};
    }
    return rounded(describeAll()[std::size_t(index)].geometry).topLeft() -
           screen->geometry().topLeft();
}

void QtDisplays::place(QWidget& window, const QRect& rect) {
    auto screens = QGuiApplication::screens();
    auto arranged = describeAll();
    for (qsizetype index = 0; index < screens.size(); ++index) {
        auto* screen = screens[index];
        auto geometry = rounded(arranged[std::size_t(index)].geometry);
        if (!geometry.contains(rect.center())) {
            continue;
        }
        if (!window.screen() || !window.screen()->virtualSiblings().contains(screen)) {
            window.setScreen(screen);
        }
        window.setGeometry(rect.translated(screen->geometry().topLeft() - geometry.topLeft()));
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
    auto screens = QGuiApplication::screens();
    auto index = screens.indexOf(screen);
    return index < 0 ? std::nullopt : mirror_.displayID(describeAll(), std::size_t(index));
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

QRect QtDisplays::toolkitRect(const DesktopRect& rect) {
    return rounded(platform::toolkitRect(rect, primaryGeometry()));
}

QRect QtDisplays::toolkitRect(const ScreenRect& rect) {
    return toolkitRect(toDesktopSpace(rect, primaryDisplayHeight()));
}

} // namespace tarvello::platform
