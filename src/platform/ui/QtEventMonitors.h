#pragma once

#include "platform/desktop/EventMonitors.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>

namespace tarvello::platform {

class XInputPointerSource;

// The program's pointer monitors. Local: the events of this program's windows, through an
// application-wide event filter. Global: on X11 the real pointer's raw motion and buttons
// through XInput2 on a thread of their own, and only while a global monitor exists; on other
// display servers nothing arrives (logged once).
class QtEventMonitors final : public QObject, public EventMonitors {
public:
    QtEventMonitors();
    ~QtEventMonitors() override;

    ScreenPoint mouseLocation() const override;

    // The event a toolkit mouse event stands for, if it is one the monitors know.
    static std::optional<MonitoredEvent> monitoredEvent(const QEvent& event,
                                                        std::optional<std::int64_t> windowNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void globalMonitoringDidChange(bool active) override;

private:
    std::unique_ptr<XInputPointerSource> pointerSource_;
    bool hasLoggedUnavailableGlobalMonitors_ = false;
};

} // namespace tarvello::platform
