#pragma once

#include "platform/desktop/EventTaps.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvello::platform {

class X11InputStream;
struct X11KeyPress;

// The taps of an X11 session. The X server lets a client listen to every application's keys
// (XInput2 raw events) but not take one away after the fact: a tap sees each key as the
// application does, and what its callback swallows is taken from the applications only while
// the keyboard is captured (an active grab, which the keyboard layers ask for while they own the
// keys). Under a capture, keys the callbacks pass are typed again into the focused application.
class X11EventTaps final : public EventTaps, public std::enable_shared_from_this<X11EventTaps> {
public:
    struct KeyTarget {
        std::int32_t processIdentifier = 0;
    };

    X11EventTaps(std::shared_ptr<X11InputStream> stream, std::function<KeyTarget()> keyTarget);
    ~X11EventTaps() override;

    std::shared_ptr<EventTapPort> createTap(EventTapLocation location, std::uint64_t eventMask,
                                            EventTapCallback callback,
                                            std::uint64_t userInfo) override;
    std::shared_ptr<EventTapRunLoopSource>
    createRunLoopSource(const std::shared_ptr<EventTapPort>& tap) override;
    bool captureKeyboard(bool captured) override;
    std::vector<TapReservedKey> reserveKeys(const std::vector<TapReservedKey>& keys) override;

    // The stream's reader: one event of the session, to the taps' run loop (which is the reader
    // while a tap is on it).
    void deliver(const InputEvent& event, const X11KeyPress& key);

private:
    class Tap;
    struct Route {
        std::shared_ptr<Tap> hid;
        std::shared_ptr<Tap> annotated;
        std::shared_ptr<RunLoop> loop;
    };
    Route route() const;
    void process(InputEvent event, const X11KeyPress& key, const Route& route);
    void tapChanged();

    const std::shared_ptr<X11InputStream> stream_;
    const std::function<KeyTarget()> keyTarget_;
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<Tap>> taps_;
    std::vector<std::shared_ptr<EventTapRunLoopSource>> sources_;
};

} // namespace tarvello::platform
