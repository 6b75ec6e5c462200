#include "platform/x11/X11InputStream.h"

#include "platform/core/Log.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11InputEchoSlots.h"

#include <xcb/xtest.h>
// The XKB header names a field with a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarvello::platform {

namespace {

// A passive grab matches the modifiers exactly, so each key is grabbed once for every state of
// Caps Lock and Num Lock (Mod2 in the keymaps X servers ship).
constexpr std::uint16_t lockCombinations[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

} // namespace

std::shared_ptr<const X11KeyTable> X11InputStream::keyTable() const {
    std::lock_guard lock(keymapMutex_);
    return keyTable_;
}

std::uint32_t X11InputStream::currentGroup() const {
    return group_.load();
}

std::optional<std::uint32_t> X11InputStream::serverGroup() {
    auto* xcb = connection_->xcb();
    auto state = takeReply(xcb_xkb_get_state_reply(
        xcb, xcb_xkb_get_state(xcb, static_cast<xcb_xkb_device_spec_t>(keyboardDevice_)), nullptr));
    // Events read off the connection while the reply was awaited wait in xcb's queue.
    wakeReader();
    if (!state) {
        return std::nullopt;
    }
    // A group locked under an earlier keymap may lie beyond this one's: the keys wrap it into
    // range, as the events' state does.
    auto count = keyTable()->groups().size();
    return static_cast<std::uint32_t>(count ? state->group % count : state->group);
}

bool X11InputStream::lockGroup(std::uint32_t group) {
    if (group >= keyTable()->groups().size()) {
        return false;
    }
    auto* xcb = connection_->xcb();
    auto cookie =
        xcb_xkb_latch_lock_state_checked(xcb, static_cast<xcb_xkb_device_spec_t>(keyboardDevice_),
                                         0, 0, 1, static_cast<xcb_xkb_group_t>(group), 0, 0, 0);
    auto* error = xcb_request_check(xcb, cookie);
    std::free(error);
    wakeReader();
    return error == nullptr;
}

bool X11InputStream::grabLocked() {
    auto* xcb = connection_->xcb();
    // Other clients hold the keyboard for a moment too (a window manager at a key of its own, a
    // tool checking it): a grab refused while another holds it is asked again for a short while.
    constexpr int attempts = 10;
    for (int attempt = 1;; ++attempt) {
        auto reply = takeReply(
            xcb_grab_keyboard_reply(xcb,
                                    xcb_grab_keyboard(xcb, 0, connection_->root(), XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            return true;
        }
        bool held = reply && (reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED ||
                              reply->status == XCB_GRAB_STATUS_FROZEN);
        if (!held || attempt == attempts) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool X11InputStream::grabKeyboard() {
    std::lock_guard lock(grabMutex_);
    if (grabbed_) {
        return true;
    }
    grabbed_ = grabLocked();
    wakeReader();
    return grabbed_;
}

void X11InputStream::ungrabKeyboard() {
    std::lock_guard lock(grabMutex_);
    if (grabbed_.exchange(false)) {
        xcb_ungrab_keyboard(connection_->xcb(), XCB_CURRENT_TIME);
        xcb_flush(connection_->xcb());
        wakeReader();
    }
}

bool X11InputStream::isKeyboardGrabbed() const {
    return grabbed_;
}

bool X11InputStream::grabKeyLocked(const X11KeyGrab& grab) {
    auto* xcb = connection_->xcb();
    xcb_void_cookie_t cookies[std::size(lockCombinations)];
    for (std::size_t index = 0; index < std::size(lockCombinations); ++index) {
        cookies[index] = xcb_grab_key_checked(
            xcb, 0, connection_->root(), grab.modifiers | lockCombinations[index], grab.keyCode,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool taken = true;
    for (auto cookie : cookies) {
        auto* error = xcb_request_check(xcb, cookie);
        taken = taken && !error;
        std::free(error);
    }
    // Half a combination would be a trigger that works only with Caps Lock on.
    if (!taken) {
        ungrabKeyLocked(grab);
    }
    return taken;
}

void X11InputStream::ungrabKeyLocked(const X11KeyGrab& grab) {
    // Letting go of a grab never taken touches nobody else's.
    for (auto lock : lockCombinations) {
        xcb_ungrab_key(connection_->xcb(), grab.keyCode, connection_->root(),
                       grab.modifiers | lock);
    }
}

std::vector<X11KeyGrab> X11InputStream::setKeyGrabs(const std::vector<X11KeyGrab>& grabs) {
    std::lock_guard lock(grabMutex_);
    auto wanted = [&](const X11KeyGrab& grab) {
        return std::find(grabs.begin(), grabs.end(), grab) != grabs.end();
    };
    for (const auto& held : keyGrabs_) {
        if (!wanted(held)) {
            ungrabKeyLocked(held);
        }
    }
    std::vector<X11KeyGrab> held;
    std::vector<X11KeyGrab> refused;
    for (const auto& grab : grabs) {
        if (std::find(held.begin(), held.end(), grab) != held.end()) {
            continue;
        }
        bool wasHeld = std::find(keyGrabs_.begin(), keyGrabs_.end(), grab) != keyGrabs_.end();
        if (wasHeld || grabKeyLocked(grab)) {
            held.push_back(grab);
        } else {
            refused.push_back(grab);
        }
    }
    keyGrabs_ = std::move(held);
    xcb_flush(connection_->xcb());
    wakeReader();
    return refused;
}

void X11InputStream::fakeKey(std::uint8_t x11KeyCode, bool press) {
    std::lock_guard lock(grabMutex_);
    auto* xcb = connection_->xcb();
    // A grab would take the synthetic key itself: it is let go around it. That includes a
    // passive grab that a held key made active, and the key's own passive grabs, which the
    // synthetic key would set off again.
    xcb_ungrab_keyboard(xcb, XCB_CURRENT_TIME);
    for (const auto& grab : keyGrabs_) {
        if (grab.keyCode == x11KeyCode) {
            ungrabKeyLocked(grab);
        }
    }
    addEcho(keySlot(x11KeyCode, press));
    xcb_test_fake_input(xcb, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, x11KeyCode, XCB_CURRENT_TIME,
                        XCB_WINDOW_NONE, 0, 0, 0);
    for (const auto& grab : keyGrabs_) {
        if (grab.keyCode == x11KeyCode) {
            for (auto lockModifiers : lockCombinations) {
                xcb_grab_key(xcb, 0, connection_->root(), grab.modifiers | lockModifiers,
                             grab.keyCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            }
        }
    }
    if (grabbed_ && !grabLocked()) {
        grabbed_ = false;
        Log::component("X11", "the keyboard could not be taken back after a synthetic key");
    }
    xcb_flush(xcb);
    wakeReader();
}

void X11InputStream::fakeButton(std::uint8_t button, bool press) {
    auto* xcb = connection_->xcb();
    // The wheel's buttons never reach the taps, so nothing comes back to leave out.
    if (button < 4 || button > 7) {
        addEcho(buttonSlot(button, press));
    }
    xcb_test_fake_input(xcb, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
                        XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(xcb);
    wakeReader();
}

void X11InputStream::fakeMotion(DesktopPoint point) {
    auto* xcb = connection_->xcb();
    xcb_test_fake_input(xcb, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, connection_->root(),
                        static_cast<std::int16_t>(point.x), static_cast<std::int16_t>(point.y), 0);
    xcb_flush(xcb);
    wakeReader();
}

std::optional<DesktopPoint> X11InputStream::pointerLocation() {
    auto* xcb = connection_->xcb();
    auto pointer = takeReply(
        xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, connection_->root()), nullptr));
    wakeReader();
    if (!pointer) {
        return std::nullopt;
    }
    return DesktopPoint{static_cast<double>(pointer->root_x), static_cast<double>(pointer->root_y)};
}

void X11InputStream::bell() {
    xcb_bell(connection_->xcb(), 0);
    xcb_flush(connection_->xcb());
    wakeReader();
}

void X11InputStream::flush() {
    xcb_flush(connection_->xcb());
    wakeReader();
}

} // namespace tarvello::platform
