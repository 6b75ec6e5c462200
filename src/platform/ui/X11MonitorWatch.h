#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

namespace tarvello::platform {

// Tells of every RandR change of the toolkit's X screen and of its work area, once per burst of
// events, on the main queue; keeps currentX11MonitorLayout's reading until then. Nothing off X11.
class X11MonitorWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit X11MonitorWatch(std::function<void()> changed);
    ~X11MonitorWatch() override;
    X11MonitorWatch(const X11MonitorWatch&) = delete;
    X11MonitorWatch& operator=(const X11MonitorWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> changed_;
    std::uint8_t randrEvents_ = 0; // RandR's first event code; 0 when not watching
    std::uint32_t workAreaAtom_ = 0;
    bool pending_ = false;
};

} // namespace tarvello::platform
