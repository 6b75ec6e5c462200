#include "platform/x11/X11EventTaps.h"

#include "platform/core/Log.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/x11/X11InputStream.h"
#include "platform/x11/X11KeyTable.h"

#include <algorithm>

namespace tarvello::platform {

class X11EventTaps::Tap final : public EventTapPort {
public:
    Tap(std::weak_ptr<X11EventTaps> owner, EventTapLocation location, std::uint64_t mask,
        EventTapCallback callback, std::uint64_t userInfo)
        : owner_(std::move(owner)), location_(location), mask_(mask),
          callback_(std::move(callback)), userInfo_(userInfo) {}

    void enable(bool enabled) override {
        {
            std::lock_guard lock(mutex_);
            enabled_ = enabled;
        }
        tell();
    }
    bool isEnabled() const override {
        std::lock_guard lock(mutex_);
        return enabled_ && valid_;
    }
    void invalidate() override {
        {
            std::lock_guard lock(mutex_);
            valid_ = false;
        }
        tell();
    }
    bool isValid() const override {
        std::lock_guard lock(mutex_);
        return valid_;
    }

    bool wants(std::uint32_t type) const { return type < 64 && (mask_ >> type & 1) != 0; }
    InputEvent* call(std::uint32_t type, InputEvent& event) const {
        return callback_(type, event, userInfo_);
    }
    EventTapLocation location() const { return location_; }

private:
    void tell() const {
        if (auto owner = owner_.lock()) {
            owner->tapChanged();
        }
    }

    const std::weak_ptr<X11EventTaps> owner_;
    const EventTapLocation location_;
    const std::uint64_t mask_;
    const EventTapCallback callback_;
    const std::uint64_t userInfo_;
    mutable std::mutex mutex_;
    // A tap waits for its owner's thread to enable it.
    bool enabled_ = false;
    bool valid_ = true;
};

namespace {

bool isKeyOrLeftButton(std::uint32_t type) {
    return type == EventType::keyDown || type == EventType::keyUp ||
           type == EventType::leftMouseDown || type == EventType::leftMouseUp ||
           type == EventType::leftMouseDragged;
}

bool isKeyboard(std::uint32_t type) {
    return type == EventType::keyDown || type == EventType::keyUp ||
           type == EventType::flagsChanged;
}

} // namespace

X11EventTaps::X11EventTaps(std::shared_ptr<X11InputStream> stream,
                           std::function<KeyTarget()> keyTarget)
    : stream_(std::move(stream)), keyTarget_(std::move(keyTarget)) {}

X11EventTaps::~X11EventTaps() {
    stream_->ungrabKeyboard();
    stream_->setKeyGrabs({});
}

std::shared_ptr<EventTapPort> X11EventTaps::createTap(EventTapLocation location,
                                                      std::uint64_t eventMask,
                                                      EventTapCallback callback,
                                                      std::uint64_t userInfo) {
    auto tap =
        std::make_shared<Tap>(weak_from_this(), location, eventMask, std::move(callback), userInfo);
    std::lock_guard lock(mutex_);
    std::erase_if(taps_, [](const auto& weak) { return weak.expired(); });
    taps_.push_back(tap);
    return tap;
}

std::shared_ptr<EventTapRunLoopSource>
X11EventTaps::createRunLoopSource(const std::shared_ptr<EventTapPort>& tap) {
    if (!std::dynamic_pointer_cast<Tap>(tap)) {
        return nullptr;
    }
    auto source = std::make_shared<EventTapRunLoopSource>(tap);
    std::lock_guard lock(mutex_);
    std::erase_if(sources_, [](const auto& each) { return !each->tap(); });
    sources_.push_back(source);
    return source;
}

X11EventTaps::Route X11EventTaps::route() const {
    std::lock_guard lock(mutex_);
    Route found;
    // The newest tap at each place sees events first.
    for (auto source = sources_.rbegin(); source != sources_.rend(); ++source) {
        auto tap = std::static_pointer_cast<Tap>((*source)->tap());
        auto loop = (*source)->runLoop();
        if (!tap || !tap->isEnabled() || !loop || loop->isStopped()) {
            continue;
        }
        if (found.loop && found.loop != loop) {
            continue;
        }
        auto& slot = tap->location() == EventTapLocation::hid ? found.hid : found.annotated;
        if (!slot) {
            slot = tap;
            found.loop = loop;
        }
    }
    return found;
}

void X11EventTaps::deliver(const InputEvent& event, const X11KeyPress& key) {
    auto found = route();
    if (!found.loop) {
        // A reserved key with no tap to see it would be lost: it goes on to the application.
        if (key.grabbed && isKeyboard(event.type)) {
            stream_->fakeKey(key.keyCode, key.press);
        }
        return;
    }
    // The taps' thread reads the stream itself: no hand-off, no wake-up of another thread.
    if (found.loop->isCurrent()) {
        process(event, key, found);
        return;
    }
    found.loop->perform([weak = weak_from_this(), event, key, found] {
        if (auto taps = weak.lock()) {
            taps->process(event, key, found);
        }
    });
}

void X11EventTaps::process(InputEvent event, const X11KeyPress& key, const Route& route) {
    auto type = event.type;
    bool passed = true;
    if (route.hid && route.hid->isEnabled() && route.hid->wants(type)) {
        auto* result = route.hid->call(type, event);
        passed = result != nullptr;
        if (result) {
            event = *result;
        }
    }
    if (passed && isKeyOrLeftButton(type) && route.annotated && route.annotated->isEnabled() &&
        route.annotated->wants(type)) {
        event.targetProcessIdentifier = keyTarget_().processIdentifier;
        auto* result = route.annotated->call(type, event);
        passed = result != nullptr;
    }
    // A key that came to the grab reached no application yet: a passed one is typed now.
    if (passed && isKeyboard(type) && key.grabbed) {
        stream_->fakeKey(key.keyCode, key.press);
    }
}

bool X11EventTaps::captureKeyboard(bool captured) {
    if (!captured) {
        stream_->ungrabKeyboard();
        return true;
    }
    if (!route().loop) {
        // No tap would see the keys: there is nothing to take them for.
        return true;
    }
    if (stream_->grabKeyboard()) {
        return true;
    }
    Log::component("EventTap", "another program holds the keyboard; the keyboard layer ends");
    stream_->bell();
    return false;
}

std::vector<TapReservedKey> X11EventTaps::reserveKeys(const std::vector<TapReservedKey>& keys) {
    auto table = stream_->keyTable();
    std::vector<X11KeyGrab> grabs;
    std::vector<TapReservedKey> grabbedKeys;
    for (const auto& key : keys) {
        // A key the keymap lacks cannot be typed, so nothing needs taking.
        if (auto code = table->x11KeyCode(key.keyCode)) {
            grabs.push_back(
                {*code, x11ModifiersForEventFlags(key.flags & EventFlag::shortcutModifiers)});
            grabbedKeys.push_back(key);
        }
    }
    auto refused = stream_->setKeyGrabs(grabs);
    std::vector<TapReservedKey> unavailable;
    for (std::size_t index = 0; index < grabs.size(); ++index) {
        if (std::find(refused.begin(), refused.end(), grabs[index]) != refused.end()) {
            unavailable.push_back(grabbedKeys[index]);
        }
    }
    return unavailable;
}

void X11EventTaps::tapChanged() {
    auto loop = route().loop;
    stream_->readOn(loop);
    // A disabled or invalidated tap sees no key, so the capture ends with it.
    if (!loop) {
        stream_->ungrabKeyboard();
    }
}

} // namespace tarvello::platform
