#include "platform/ui/QtDisplays.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tarvello::platform {

namespace {

ToolkitRect toolkit(const QRect& rect) {
    return {double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())};
}

ToolkitRect primaryGeometry() {
    auto* primary = QGuiApplication::primaryScreen();
    return primary ? toolkit(primary->geometry()) : ToolkitRect{};
}

QRect rounded(const ToolkitRect& rect) {
    return QRect(int(std::lround(rect.x)), int(std::lround(rect.y)), int(std::lround(rect.width)),
                 int(std::lround(rect.height)));
}

} // namespace

QtDisplays::QtDisplays(std::shared_ptr<SimulatedDesktop> desktop,
                       DisplayMirror::SpacesForDisplay spaces)
    : mirror_(std::move(desktop), std::move(spaces)) {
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

void QtDisplays::update() {
    std::vector<ScreenDescription> screens;
    for (auto* screen : QGuiApplication::screens()) {
        screens.push_back(describe(*screen));
    }
    mirror_.update(screens);
}

std::optional<std::uint32_t> QtDisplays::displayID(const QScreen* screen) const {
    return screen ? mirror_.displayID(describe(*screen)) : std::nullopt;
}

DesktopRect QtDisplays::desktopRect(const QRect& rect) {
    return platform::desktopRect(toolkit(rect), primaryGeometry());
}

ScreenRect QtDisplays::screenRect(const QRect& rect) {
    return toScreenSpace(desktopRect(rect), primaryGeometry().height);
}

ScreenPoint QtDisplays::screenPoint(const QPointF& toolkit) {
    return screenPointConverter()(toolkit.x(), toolkit.y());
}

std::function<ScreenPoint(double, double)> QtDisplays::screenPointConverter() {
    auto primary = primaryGeometry();
    return [primary](double x, double y) {
        return toScreenSpace(DesktopPoint{x - primary.x, y - primary.y}, primary.height);
    };
}

QRect QtDisplays::toolkitRect(const DesktopRect& rect) {
    return rounded(platform::toolkitRect(rect, primaryGeometry()));
}

QRect QtDisplays::toolkitRect(const ScreenRect& rect) {
    return toolkitRect(toDesktopSpace(rect, primaryGeometry().height));
}

} // namespace tarvello::platform
