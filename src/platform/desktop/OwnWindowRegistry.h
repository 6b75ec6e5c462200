#pragma once

#include "platform/core/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

// One window of this program as the window toolkit reports it.
struct OwnWindow {
    std::uint64_t handle = 0; // identity of the window object
    std::int64_t windowNumber = 0;
    std::optional<std::string> identifier{};
    bool isVisible = false;
    bool isMiniaturized = false;
    bool isKeyWindow = false;                   // the window reports itself key
    std::optional<std::uint64_t> sheetParent{}; // the window this one is a sheet of

    bool operator==(const OwnWindow&) const = default;
};

// This program's application object as far as window tracking needs it: its bundle identifier,
// whether it is active, its windows in order and its key window. The window toolkit keeps it
// current; readers take copies.
class OwnWindowRegistry final {
public:
    OwnWindowRegistry();

    std::optional<std::string> mainBundleIdentifier() const;
    void setMainBundleIdentifier(std::optional<std::string> identifier);
    bool isActive() const;
    // A change posts did-become-active or did-resign-active on the default centre, on the
    // caller's thread (the main thread, where the toolkit reports it).
    void setActive(bool active);

    std::vector<OwnWindow> windows() const;
    std::optional<OwnWindow> window(std::uint64_t handle) const;
    // Replaces the window with the same handle in place, or appends it.
    void setWindow(const OwnWindow& window);
    void removeWindow(std::uint64_t handle);

    // Whether the X11 connection that made one of these windows made `window` too: a client's
    // window numbers share their base outside `clientMask`. Another client may write this
    // process's number into a window of its own; this tells the two apart.
    bool madeByOwnClient(std::uint32_t window, std::uint32_t clientMask) const;

    std::optional<OwnWindow> keyWindow() const;
    void setKeyWindow(std::optional<std::uint64_t> handle);

    static OwnWindowRegistry& shared();
    static ServiceSlot<OwnWindowRegistry>& serviceSlot();

private:
    mutable std::mutex mutex_;
    std::optional<std::string> mainBundleIdentifier_;
    bool isActive_ = false;
    std::vector<OwnWindow> windows_;
    std::optional<std::uint64_t> keyWindow_;
};

} // namespace tarvello::platform
