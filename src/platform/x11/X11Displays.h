#pragma once

#include "platform/desktop/DisplayMirrorTarget.h"
#include "platform/desktop/WindowServer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarvello::platform {

class X11DesktopState;
struct X11Snapshot;

// The displays of the X11 desktop: the real screens as the window toolkit's mirror hands them
// over, each with its visible frame worked out from what docks reserve on it
// (_NET_WM_STRUT_PARTIAL): _NET_WORKAREA is one rectangle for all monitors and so wrong for all
// but one. A change posts `screenParametersDidChangeNotification` on the default centre on the
// main thread.
class X11Displays final : public DisplayMirrorTarget {
public:
    explicit X11Displays(std::shared_ptr<X11DesktopState> state);

    void addDisplay(const MirroredDisplay& display) override;
    void moveDisplay(std::uint32_t id, const DesktopRect& bounds, const DesktopRect& visibleBounds,
                     DesktopPoint toolkitOrigin) override;
    void removeDisplay(std::uint32_t id) override;
    void setPrimaryDisplay(std::uint32_t id) override;

    // Primary first. Any thread.
    std::vector<DisplayDescription> displays() const;
    std::optional<DesktopRect> displayBounds(std::uint32_t id) const;
    std::optional<std::string> uuid(std::uint32_t id) const;

    // What docks reserve changed: the visible frames are read again (main thread).
    void reservationsChanged();

    // The visible part of `bounds` (desktop points) once the docks' reservations in `snapshot`
    // are taken off.
    static DesktopRect visibleBounds(const DesktopRect& bounds, const X11Snapshot& snapshot);

private:
    void changed();

    std::shared_ptr<X11DesktopState> state_;
    mutable std::mutex mutex_;
    std::vector<MirroredDisplay> displays_; // primary first
};

} // namespace tarvello::platform
