#include "app/ProgramDetailPanelMonitors.h"

#include "bar/TarvelloDetailPanel.h"
#include "platform/desktop/EventTypes.h"
#include "platform/ui/QtDisplays.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace tarvello {

namespace {

namespace EventType = platform::EventType;
constexpr std::uint32_t rightMouseUp = 4;

std::optional<std::uint32_t> eventType(const QEvent& event) {
    bool isPress = event.type() == QEvent::MouseButtonPress;
    if (!isPress && event.type() != QEvent::MouseButtonRelease) {
        return std::nullopt;
    }
    switch (static_cast<const QMouseEvent&>(event).button()) {
    case Qt::LeftButton:
        return isPress ? EventType::leftMouseDown : EventType::leftMouseUp;
    case Qt::RightButton:
        return isPress ? EventType::rightMouseDown : rightMouseUp;
    default:
        return std::nullopt;
    }
}

// Watches the windows, which see each click once, not the widgets it then travels through.
class LocalMouseMonitor final : public QObject {
public:
    explicit LocalMouseMonitor(TarvelloDetailPanelController::MouseHandler handler)
        : handler_(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto type = eventType(*event);
        if (type && watched->isWindowType()) {
            auto* panel = TarvelloDetailPanelController::shared().panel();
            bool isInPanel = panel && panel->windowHandle() == watched;
            auto global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            auto screen = platform::QtDisplays::screenRect(QRect(global, QSize(0, 0)));
            handler_(*type, isInPanel, {screen.x, screen.y});
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TarvelloDetailPanelController::MouseHandler handler_;
};

} // namespace

std::shared_ptr<void>
installLocalDetailPanelMouseMonitor(TarvelloDetailPanelController::MouseHandler handler) {
    auto* monitor = new LocalMouseMonitor(std::move(handler));
    qApp->installEventFilter(monitor);
    return std::shared_ptr<void>(monitor, [](void* installed) {
        auto* monitor = static_cast<LocalMouseMonitor*>(installed);
        if (qApp) {
            qApp->removeEventFilter(monitor);
        }
        delete monitor;
    });
}

} // namespace tarvello
