#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tarvello::platform {

// The kinds of notifications other applications send only while someone listens.
using AXEventKinds = unsigned;
namespace AXEventKind {
inline constexpr AXEventKinds focus = 1u << 0;     // "AXFocusedUIElementChanged"
inline constexpr AXEventKinds names = 1u << 1;     // "AXTitleChanged" of controls
inline constexpr AXEventKinds values = 1u << 2;    // "AXValueChanged": values and texts
inline constexpr AXEventKinds children = 1u << 3;  // "AXCreated", "AXUIElementDestroyed"
inline constexpr AXEventKinds selection = 1u << 4; // "AXSelectedChildrenChanged"
inline constexpr AXEventKinds menus = 1u << 5;     // "AXMenuOpened"
inline constexpr AXEventKinds all = (1u << 6) - 1;
} // namespace AXEventKind

// Held while its events are wanted: letting go of the last copy ends it, on any thread. Empty
// where nothing had to be asked for.
class AXEventSubscription final {
public:
    AXEventSubscription() = default;
    explicit AXEventSubscription(std::function<void()> end)
        : held_(std::make_shared<Held>(std::move(end))) {}

    bool isHeld() const { return held_ != nullptr; }
    void reset() { held_.reset(); }

private:
    struct Held {
        explicit Held(std::function<void()> ends) : end(std::move(ends)) {}
        ~Held() {
            if (end) {
                end();
            }
        }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        std::function<void()> end;
    };
    std::shared_ptr<Held> held_;
};

} // namespace tarvello::platform
