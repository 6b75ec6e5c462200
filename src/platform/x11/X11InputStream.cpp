#include "platform/x11/X11InputStream.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11InputEchoSlots.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>
// The XKB header names a field with a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace tarvello::platform {

namespace {

// Set while a stream's handler runs on this thread.
thread_local const X11InputStream* deliveringStream = nullptr;

// The event every XKB event begins with.
struct XkbAnyEvent {
    std::uint8_t responseType;
    std::uint8_t xkbType;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t deviceID;
};

std::string rulesNames(X11Connection& connection) {
    auto* xcb = connection.xcb();
    const char* name = "_XKB_RULES_NAMES";
    auto atom = takeReply(xcb_intern_atom_reply(
        xcb, xcb_intern_atom(xcb, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return {};
    }
    auto property = takeReply(xcb_get_property_reply(
        xcb, xcb_get_property(xcb, 0, connection.root(), atom->atom, XCB_ATOM_STRING, 0, 1024),
        nullptr));
    if (!property || property->format != 8) {
        return {};
    }
    return std::string(static_cast<const char*>(xcb_get_property_value(property.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
}

std::uint32_t eventTypeOfButton(std::uint32_t button, bool press) {
    if (button == 1) {
        return press ? EventType::leftMouseDown : EventType::leftMouseUp;
    }
    if (button == 3) {
        return press ? EventType::rightMouseDown : EventType::rightMouseUp;
    }
    return press ? EventType::otherMouseDown : EventType::otherMouseUp;
}

bool isModifierKey(VirtualKeyCode code) {
    return code >= KeyCode::rightCommand && code <= KeyCode::function;
}

bool selectEvents(xcb_connection_t* xcb, xcb_window_t root, std::int32_t device) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    auto raw = xcb_input_xi_select_events_checked(xcb, root, 1, &mask.head);

    constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    constexpr std::uint16_t mapParts =
        XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
        XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
        XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                          XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                          XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    details.stateDetails = details.affectState;
    auto xkb = xcb_xkb_select_events_aux_checked(xcb, static_cast<xcb_xkb_device_spec_t>(device),
                                                 events, 0, 0, mapParts, mapParts, &details);
    // The layouts' names come from the root's rules property, which a layout tool writes after
    // it changed the keymap: its change has to be heard too.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    auto names = xcb_change_window_attributes_checked(xcb, root, XCB_CW_EVENT_MASK, &rootEvents);
    auto* namesError = xcb_request_check(xcb, names);
    auto* rawError = xcb_request_check(xcb, raw);
    auto* xkbError = xcb_request_check(xcb, xkb);
    bool ok = !rawError && !xkbError && !namesError;
    std::free(namesError);
    std::free(rawError);
    std::free(xkbError);
    return ok;
}

} // namespace

std::shared_ptr<X11InputStream> X11InputStream::open(const std::string& displayName,
                                                     std::string* error) {
    auto fail = [&](const char* reason) -> std::shared_ptr<X11InputStream> {
        if (error) {
            *error = reason;
        }
        return nullptr;
    };
    auto connection = X11Connection::open(displayName);
    if (!connection) {
        return fail("no X server answers");
    }
    auto* xcb = connection->xcb();
    const auto* xinput = xcb_get_extension_data(xcb, &xcb_input_id);
    if (!xinput || !xinput->present) {
        return fail("the X server lacks XInput");
    }
    // 2.2: raw events reach every client that asks for them, whoever grabs the keyboard.
    auto version = takeReply(
        xcb_input_xi_query_version_reply(xcb, xcb_input_xi_query_version(xcb, 2, 2), nullptr));
    if (!version || version->major_version < 2 ||
        (version->major_version == 2 && version->minor_version < 2)) {
        return fail("the X server lacks XInput 2.2");
    }
    const auto* xtest = xcb_get_extension_data(xcb, &xcb_test_id);
    if (!xtest || !xtest->present) {
        return fail("the X server lacks XTest");
    }
    std::uint8_t xkbEventBase = 0;
    if (!xkb_x11_setup_xkb_extension(
            xcb, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase, nullptr)) {
        return fail("the X server lacks XKB");
    }
    auto device = xkb_x11_get_core_keyboard_device_id(xcb);
    if (device < 0) {
        return fail("the X server has no core keyboard");
    }
    auto stream = std::make_shared<X11InputStream>(Token{}, std::move(connection),
                                                   xinput->major_opcode, xkbEventBase, device);
    if (!stream->loadKeymap(X11InputStream::KeymapState::server)) {
        return fail("the X server's keymap cannot be read");
    }
    return stream;
}

X11InputStream::X11InputStream(Token, std::unique_ptr<X11Connection> connection,
                               std::uint8_t xinputOpcode, std::uint8_t xkbEventBase,
                               std::int32_t keyboardDevice)
    : connection_(std::move(connection)), xinputOpcode_(xinputOpcode), xkbEventBase_(xkbEventBase),
      keyboardDevice_(keyboardDevice), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)),
      wakeDescriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

X11InputStream::~X11InputStream() {
    stop();
    if (ownThread_.joinable()) {
        ownThread_.detach();
    }
    if (state_) {
        xkb_state_unref(state_);
    }
    xkb_context_unref(context_);
    if (wakeDescriptor_ >= 0) {
        close(wakeDescriptor_);
    }
}

bool X11InputStream::loadKeymap(KeymapState source) {
    auto* keymap = xkb_x11_keymap_new_from_device(context_, connection_->xcb(), keyboardDevice_,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        return false;
    }
    auto* state = source == KeymapState::server || !state_
                      ? xkb_x11_state_new_from_device(keymap, connection_->xcb(), keyboardDevice_)
                      : stateCarriedOver(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return false;
    }
    auto table = X11KeyTable::make(keymap, rulesNames(*connection_));
    xkb_keymap_unref(keymap);
    if (state_) {
        xkb_state_unref(state_);
    }
    state_ = state;
    group_ = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
    std::lock_guard lock(keymapMutex_);
    keyTable_ = std::move(table);
    return true;
}

xkb_state* X11InputStream::stateCarriedOver(xkb_keymap* keymap) const {
    auto* state = xkb_state_new(keymap);
    if (!state) {
        return nullptr;
    }
    // The keys held press again, so that their releases let go of their modifiers; latched and
    // locked ones (Caps Lock, a locked group) come from the old state. Only the eight real
    // modifiers mean the same in both keymaps.
    for (std::size_t key = 0; key < keysDown_.size(); ++key) {
        if (keysDown_.test(key)) {
            xkb_state_update_key(state, static_cast<xkb_keycode_t>(key), XKB_KEY_DOWN);
        }
    }
    constexpr xkb_mod_mask_t realModifiers = 0xFF;
    xkb_state_update_mask(state, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                          xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED) & realModifiers,
                          xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED) & realModifiers,
                          xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_DEPRESSED),
                          xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_LATCHED),
                          xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_LOCKED));
    return state;
}

void X11InputStream::start(Handler handler) {
    handler_ = std::move(handler);
    auto* xcb = connection_->xcb();
    const char* name = "_XKB_RULES_NAMES";
    if (auto atom = takeReply(xcb_intern_atom_reply(
            xcb, xcb_intern_atom(xcb, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr))) {
        rulesNamesAtom_ = atom->atom;
    }
    if (!selectEvents(connection_->xcb(), connection_->root(), keyboardDevice_)) {
        Log::component("X11", "the X server refused the keyboard's events; no key is seen");
    }
    ownLoop_ = RunLoop::make();
    ownThread_ = std::thread([loop = ownLoop_] {
        setCurrentThreadName("X11InputReader");
        loop->run();
    });
    std::lock_guard lock(readerMutex_);
    started_ = true;
    moveReadingLocked(ownLoop_);
}

void X11InputStream::stop() {
    {
        std::lock_guard lock(readerMutex_);
        if (stopped_) {
            return;
        }
        stopped_ = true;
        moveReadingLocked(nullptr);
    }
    if (ownLoop_) {
        ownLoop_->stop();
    }
    if (ownThread_.joinable() && ownThread_.get_id() != std::this_thread::get_id()) {
        ownThread_.join();
    }
    // A delivery begun on another reader's thread ends before the handlers may go (one that
    // called this waits for nothing: those after it wait for it).
    if (deliveringStream == this) {
        return;
    }
    std::unique_lock lock(deliveryMutex_);
    delivered_.wait(lock, [this] { return deliveriesEnded_ == deliveriesBegun_; });
}

void X11InputStream::readOn(const std::shared_ptr<RunLoop>& loop) {
    std::lock_guard lock(readerMutex_);
    if (!started_ || stopped_) {
        return;
    }
    moveReadingLocked(loop && !loop->isStopped() ? loop : ownLoop_);
}

void X11InputStream::moveReadingLocked(const std::shared_ptr<RunLoop>& loop) {
    if (readerLoop_ == loop) {
        return;
    }
    int connection = xcb_get_file_descriptor(connection_->xcb());
    if (readerLoop_) {
        readerLoop_->removeDescriptor(connection);
        readerLoop_->removeDescriptor(wakeDescriptor_);
    }
    readerLoop_ = loop;
    if (!loop) {
        return;
    }
    const RunLoop* reader = loop.get();
    auto readable = [weak = weak_from_this(), reader] {
        if (auto stream = weak.lock()) {
            stream->drain(reader, false);
        }
    };
    auto woken = [weak = weak_from_this(), reader] {
        if (auto stream = weak.lock()) {
            stream->drain(reader, true);
        }
    };
    auto stopped = [weak = weak_from_this(), reader] {
        if (auto stream = weak.lock()) {
            stream->readerStopped(reader);
        }
    };
    if (!loop->addDescriptor(connection, readable, stopped) ||
        !loop->addDescriptor(wakeDescriptor_, woken)) {
        loop->removeDescriptor(connection);
        readerLoop_ = nullptr;
        if (loop != ownLoop_) {
            moveReadingLocked(ownLoop_);
        }
        return;
    }
    // What the last reader left in xcb's queue is the new one's first.
    wakeReader();
}

void X11InputStream::readerStopped(const RunLoop* loop) {
    std::lock_guard lock(readerMutex_);
    if (readerLoop_.get() != loop) {
        return;
    }
    // The stopped loop has let go of the descriptors already.
    readerLoop_ = nullptr;
    if (!stopped_ && loop != ownLoop_.get()) {
        moveReadingLocked(ownLoop_);
    }
}

void X11InputStream::wakeReader() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wakeDescriptor_, &one, sizeof one);
}

void X11InputStream::drain(const RunLoop* loop, bool woken) {
    auto* xcb = connection_->xcb();
    while (true) {
        Delivery delivery;
        std::uint64_t turn;
        {
            // Only the reader takes events, and converts them in their order.
            std::lock_guard lock(readerMutex_);
            if (readerLoop_.get() != loop) {
                return;
            }
            // Only the reader takes the wake-up: it may be the one a move sent it.
            if (woken) {
                std::uint64_t count;
                [[maybe_unused]] auto read = ::read(wakeDescriptor_, &count, sizeof count);
                woken = false;
            }
            auto* event = xcb_poll_for_event(xcb);
            if (!event) {
                if (xcb_connection_has_error(xcb)) {
                    // A broken connection stays readable: nobody reads it again.
                    moveReadingLocked(nullptr);
                }
                return;
            }
            handleEvent(event, static_cast<std::uint8_t>(event->response_type & 0x7F), delivery);
            std::free(event);
            if (!delivery.hasInput && !delivery.keyboardChanged) {
                continue;
            }
            std::lock_guard deliveries(deliveryMutex_);
            turn = ++deliveriesBegun_;
        }
        deliver(delivery, turn);
    }
}

void X11InputStream::deliver(const Delivery& delivery, std::uint64_t turn) {
    {
        // Right after the stream moved to another reader, the last one may still be handing
        // over an earlier event: this one waits for it.
        std::unique_lock lock(deliveryMutex_);
        delivered_.wait(lock, [&] { return deliveriesEnded_ == turn - 1; });
    }
    deliveringStream = this;
    if (delivery.hasInput && handler_.input) {
        handler_.input(delivery.event, delivery.key);
    }
    if (delivery.keyboardChanged && handler_.keyboardChanged) {
        handler_.keyboardChanged();
    }
    deliveringStream = nullptr;
    {
        std::lock_guard lock(deliveryMutex_);
        deliveriesEnded_ = turn;
    }
    delivered_.notify_all();
}

void X11InputStream::handleEvent(const void* event, std::uint8_t responseType, Delivery& delivery) {
    if (responseType == XCB_GE_GENERIC) {
        const auto* generic = static_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension == xinputOpcode_) {
            handleRawEvent(event, delivery);
        }
    } else if (responseType == xkbEventBase_) {
        handleXkbEvent(event, delivery);
    } else if (responseType == XCB_PROPERTY_NOTIFY) {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(event);
        if (rulesNamesAtom_ != XCB_ATOM_NONE && property->atom == rulesNamesAtom_) {
            loadKeymap(KeymapState::events);
            delivery.keyboardChanged = true;
        }
    } else if (responseType == XCB_KEY_PRESS || responseType == XCB_KEY_RELEASE) {
        // Under the grab the keys come to the grab instead of as raw events.
        const auto* key = static_cast<const xcb_key_press_event_t*>(event);
        bool press = responseType == XCB_KEY_PRESS;
        bool repeat = press && keysDown_.test(key->detail);
        handleKey({key->detail, press, true}, repeat, key->time, delivery);
    }
}

bool X11InputStream::takeEcho(std::size_t slot) {
    auto& count = echoes_[slot];
    int expected = count.load();
    while (expected > 0 && !count.compare_exchange_weak(expected, expected - 1)) {
    }
    return expected > 0;
}

void X11InputStream::addEcho(std::size_t slot) {
    ++echoes_[slot];
}

void X11InputStream::handleRawEvent(const void* event, Delivery& delivery) {
    const auto* raw = static_cast<const xcb_input_raw_key_press_event_t*>(event);
    switch (raw->event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        X11KeyPress key{static_cast<std::uint8_t>(raw->detail),
                        raw->event_type == XCB_INPUT_RAW_KEY_PRESS, false};
        if (key.press && isTakenByKeyGrab(key.keyCode)) {
            break;
        }
        handleKey(key, (raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0, raw->time,
                  delivery);
        break;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        handleButton(raw->detail, raw->event_type == XCB_INPUT_RAW_BUTTON_PRESS, raw->time,
                     delivery);
        break;
    default:
        break;
    }
}

bool X11InputStream::isTakenByKeyGrab(std::uint8_t key) {
    // The server sends the raw press before it sets off the passive grab, which then sends the
    // press again; the release comes to the grab alone. A synthetic press of ours still to come
    // back is no grab's: the grab is let go around it.
    if (echoes_[keySlot(key, true)].load() > 0) {
        return false;
    }
    constexpr xkb_mod_mask_t locks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
    auto modifiers = xkb_state_serialize_mods(state_, XKB_STATE_MODS_EFFECTIVE) & 0xFF & ~locks;
    std::lock_guard lock(grabMutex_);
    return !grabbed_ && std::any_of(keyGrabs_.begin(), keyGrabs_.end(), [&](const auto& grab) {
        return grab.keyCode == key && grab.modifiers == modifiers;
    });
}

void X11InputStream::handleKey(X11KeyPress press, bool repeat, std::uint32_t time,
                               Delivery& delivery) {
    auto key = press.keyCode;
    const bool changes = repeat || keysDown_.test(key) != press.press;
    if (!repeat && changes) {
        xkb_state_update_key(state_, key, press.press ? XKB_KEY_DOWN : XKB_KEY_UP);
        keysDown_.set(key, press.press);
    }
    if (takeEcho(keySlot(key, press.press))) {
        return;
    }
    auto code = keyTable()->keyCode(key);
    if (!code || !handler_.input) {
        return;
    }
    // A modifier's event tells of a change of its key: a release of one that is not down (a
    // tool letting go of every modifier, say) would read as its press.
    if (!changes && isModifierKey(*code)) {
        return;
    }
    auto& converted = delivery.event;
    converted.timestamp = static_cast<std::uint64_t>(time) * 1'000'000;
    converted.keyCode = *code;
    converted.type = isModifierKey(*code) ? EventType::flagsChanged
                     : press.press        ? EventType::keyDown
                                          : EventType::keyUp;
    converted.autorepeat = repeat ? 1 : 0;
    converted.flags =
        eventFlagsForX11Modifiers(xkb_state_serialize_mods(state_, XKB_STATE_MODS_EFFECTIVE));
    if (carriesFunctionFlag(*code)) {
        converted.flags |= EventFlag::secondaryFunction;
    }
    if (press.press) {
        auto scalar = xkb_state_key_get_utf32(state_, key);
        if (scalar > 0 && scalar < 0x10000 && (scalar < 0xD800 || scalar > 0xDFFF)) {
            converted.unicodeString.units[0] = static_cast<char16_t>(scalar);
            converted.unicodeString.length = 1;
        }
    }
    delivery.key = press;
    delivery.hasInput = true;
}

void X11InputStream::handleButton(std::uint32_t button, bool press, std::uint32_t time,
                                  Delivery& delivery) {
    // Buttons 4 to 7 are the wheel, not clicks.
    if ((button >= 4 && button <= 7) || !handler_.input) {
        return;
    }
    if (takeEcho(buttonSlot(static_cast<std::uint8_t>(button), press))) {
        return;
    }
    auto& converted = delivery.event;
    converted.timestamp = static_cast<std::uint64_t>(time) * 1'000'000;
    converted.type = eventTypeOfButton(button, press);
    converted.buttonNumber = button == 1 ? 0 : button == 3 ? 1 : button - 1;
    auto* xcb = connection_->xcb();
    auto pointer = takeReply(
        xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, connection_->root()), nullptr));
    if (pointer) {
        converted.location = {static_cast<double>(pointer->root_x),
                              static_cast<double>(pointer->root_y)};
        converted.flags = eventFlagsForX11Modifiers(pointer->mask & 0xFF);
    }
    delivery.key = {0, press, false};
    delivery.hasInput = true;
}

void X11InputStream::handleXkbEvent(const void* event, Delivery& delivery) {
    const auto* any = static_cast<const XkbAnyEvent*>(event);
    if (any->deviceID != keyboardDevice_) {
        return;
    }
    switch (any->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
        const auto* notify = static_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
        if (notify->changed & XCB_XKB_NKN_DETAIL_KEYCODES) {
            loadKeymap(KeymapState::events);
            delivery.keyboardChanged = true;
        }
        break;
    }
    case XCB_XKB_MAP_NOTIFY:
        loadKeymap(KeymapState::events);
        delivery.keyboardChanged = true;
        break;
    case XCB_XKB_STATE_NOTIFY: {
        const auto* notify = static_cast<const xcb_xkb_state_notify_event_t*>(event);
        xkb_state_update_mask(state_, notify->baseMods, notify->latchedMods, notify->lockedMods,
                              static_cast<xkb_layout_index_t>(notify->baseGroup),
                              static_cast<xkb_layout_index_t>(notify->latchedGroup),
                              static_cast<xkb_layout_index_t>(notify->lockedGroup));
        auto group = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
        delivery.keyboardChanged = group_.exchange(group) != group;
        break;
    }
    default:
        break;
    }
}

} // namespace tarvello::platform
