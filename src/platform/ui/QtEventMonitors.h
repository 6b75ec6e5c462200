#pragma once

#include "platform/desktop/EventMonitors.h"

#include "platform/ui/X11PointerQuery.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace tarvello::platform {

class XInputPointerSource;

// The program's pointer monitors. Local: the events of this program's windows, through an
// application-wide event filter. Global: on X11 the real pointer's raw motion and buttons
// through XInput2 on a thread of their own, and only while a global monitor exists; on other
// display servers nothing arrives (logged once).
// The pointer's place comes from the events the program sees: its own windows' while the
// pointer is over one, the global source's while it runs; otherwise an X server is asked on a
// thread of its own, waited for at most `pointerQueryWait`, and the last place known stands in
// when it is late (a server kept busy by another client never holds the main thread longer). The
// server is first asked as the monitors start, so that a late first answer still has a place to
// stand in; before any, the primary screen's centre does, never its corner.
class QtEventMonitors final : public QObject, public EventMonitors {
public:
    static constexpr std::chrono::milliseconds pointerQueryWait{20};

    // `displayName` (empty: $DISPLAY) is the X server asked for the pointer on the xcb platform.
    explicit QtEventMonitors(std::string displayName = {});
    ~QtEventMonitors() override;

    ScreenPoint mouseLocation() const override;
    // The pointer's place while events keep it current, never asked of a server; none while the
    // pointer is over no window of ours and no global source runs.
    std::optional<ScreenPoint> knownMouseLocation() const;

    // The event a toolkit mouse event stands for, if it is one the monitors know.
    static std::optional<MonitoredEvent> monitoredEvent(const QEvent& event,
                                                        std::optional<std::int64_t> windowNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void globalMonitoringDidChange(bool active) override;

private:
    void rememberPointer(const QEvent& event);
    void rememberGlobalPointer(ScreenPoint location);
    ScreenPoint screenPointOf(X11PointerQuery::Position position) const;

    std::unique_ptr<XInputPointerSource> pointerSource_;
    bool hasLoggedUnavailableGlobalMonitors_ = false;
    std::string displayName_;
    std::unique_ptr<X11PointerQuery> pointerQuery_; // on the xcb platform only
    // The last place known and whether events keep it current: the pointer is over one of our
    // windows, or the global source has spoken since it started. Global events arrive on the
    // source's thread.
    mutable std::mutex pointerMutex_;
    mutable std::optional<ScreenPoint> lastPointer_;
    bool isPointerOverOwnWindow_ = false;
    bool hasGlobalPointer_ = false;
};

} // namespace tarvello::platform
