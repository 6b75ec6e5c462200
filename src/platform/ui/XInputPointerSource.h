#pragma once

#include "platform/desktop/EventMonitors.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tarvello::platform {

// The real pointer on an X11 display: XInput2 raw motion and button events of every device,
// read on a thread of its own (no polling), each handed over with the pointer's position in
// screen coordinates. Events over this process's own windows are left to the local monitors.
class XInputPointerSource final {
public:
    using Handler = std::function<void(const MonitoredEvent&)>;
    // From the toolkit's global coordinates to screen coordinates.
    using ConvertPoint = std::function<ScreenPoint(double x, double y)>;

    // None when the display (empty: $DISPLAY) cannot be opened or lacks XInput 2. The handler
    // runs on the source's thread.
    static std::unique_ptr<XInputPointerSource> start(Handler handler, double devicePixelRatio,
                                                      ConvertPoint toScreen,
                                                      const std::string& displayName = {});
    ~XInputPointerSource();
    XInputPointerSource(const XInputPointerSource&) = delete;
    XInputPointerSource& operator=(const XInputPointerSource&) = delete;

    struct Connection;

private:
    explicit XInputPointerSource(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
    std::thread thread_;
};

} // namespace tarvello::platform
