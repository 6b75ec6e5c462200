#pragma once

#include "platform/desktop/InputEvent.h"
#include "platform/x11/X11KeyTable.h"

#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace tarvello::platform {

class RunLoop;
class X11Connection;

// The X side of a key event: its key code (0 for a button), whether it went down, and whether
// it came to the keyboard grab, so that no application has seen it.
struct X11KeyPress {
    std::uint8_t keyCode = 0;
    bool press = false;
    bool grabbed = false;
};

// A passive grab of a key with exactly these core modifiers, whatever the state of Caps Lock
// and Num Lock.
struct X11KeyGrab {
    std::uint8_t keyCode = 0;
    std::uint16_t modifiers = 0;

    bool operator==(const X11KeyGrab&) const = default;
};

// The keyboard and pointer of an X server as the input services read and drive them, on a
// connection of its own: the raw key and button events of every application (XInput2), the XKB
// keymap and state, the keyboard grab and synthetic input (XTest). Events are read on a thread
// of the stream's own, or on the run loop of the thread that handles them (the taps'), and
// handed over converted, once each.
class X11InputStream final : public std::enable_shared_from_this<X11InputStream> {
public:
    // Both run on the thread that reads the stream, one event at a time.
    struct Handler {
        // A key or button of the session with the pointer's place and the modifiers held after
        // it.
        std::function<void(const InputEvent& event, const X11KeyPress& key)> input;
        // The keymap or the selected group changed.
        std::function<void()> keyboardChanged;
    };

    // None, with the reason, when the server cannot be reached or lacks XInput 2.2, XKB or XTest.
    static std::shared_ptr<X11InputStream> open(const std::string& displayName,
                                                std::string* error = nullptr);
    ~X11InputStream();
    X11InputStream(const X11InputStream&) = delete;
    X11InputStream& operator=(const X11InputStream&) = delete;

    // Starts reading; events before this are not seen.
    void start(Handler handler);
    // Ends reading: no handler runs after this returns (but one that called it).
    void stop();
    // Reads on `loop`'s thread from now on, so that its handlers need no hand-off to it; on the
    // stream's own thread again when null or once that loop stops. Nothing is lost or
    // reordered in the move.
    void readOn(const std::shared_ptr<RunLoop>& loop);

    std::shared_ptr<const X11KeyTable> keyTable() const;
    // The group as the events read so far left it.
    std::uint32_t currentGroup() const;
    // The group the server has selected now, which the events read so far may not tell yet, in
    // the range of the keymap; none when the server does not answer.
    std::optional<std::uint32_t> serverGroup();
    // False when the group does not exist.
    bool lockGroup(std::uint32_t group);

    // The active keyboard grab: while held, no application receives keys. False when another
    // client holds the keyboard.
    bool grabKeyboard();
    void ungrabKeyboard();
    bool isKeyboardGrabbed() const;
    // Passive grabs on the root: a press of each combination comes to the stream (as a grabbed
    // key) instead of to the focused application. Replaces the grabs held before; answers the
    // ones another client already grabs, of which nothing is kept.
    std::vector<X11KeyGrab> setKeyGrabs(const std::vector<X11KeyGrab>& grabs);

    // XTest input, which the stream's own reader leaves out. A held grab is let go for it.
    void fakeKey(std::uint8_t x11KeyCode, bool press);
    void fakeButton(std::uint8_t button, bool press);
    void fakeMotion(DesktopPoint point);
    // Where the pointer is, none when the server does not answer.
    std::optional<DesktopPoint> pointerLocation();
    void bell();
    void flush();

    struct Token {};
    X11InputStream(Token, std::unique_ptr<X11Connection> connection, std::uint8_t xinputOpcode,
                   std::uint8_t xkbEventBase, std::int32_t keyboardDevice);

private:
    // Where a freshly read keymap takes its modifiers and group from: the server's present state
    // (before reading starts), or the state the events read so far left. The server may already
    // be further on than those events: a notification of a new keymap (sent whenever another
    // device types, XTest included) is read while keys after it are still to come.
    enum class KeymapState { server, events };
    // What one event gives the handlers.
    struct Delivery {
        bool hasInput = false;
        InputEvent event;
        X11KeyPress key;
        bool keyboardChanged = false;
    };
    bool loadKeymap(KeymapState source);
    xkb_state* stateCarriedOver(xkb_keymap* keymap) const;
    void drain(const RunLoop* loop, bool woken);
    void deliver(const Delivery& delivery, std::uint64_t turn);
    void readerStopped(const RunLoop* loop);
    void moveReadingLocked(const std::shared_ptr<RunLoop>& loop);
    // Events another thread's request read off the connection wait in xcb's queue, where no
    // descriptor tells of them: the reader is woken to look.
    void wakeReader() const;
    void handleEvent(const void* event, std::uint8_t responseType, Delivery& delivery);
    void handleRawEvent(const void* event, Delivery& delivery);
    void handleKey(X11KeyPress key, bool repeat, std::uint32_t time, Delivery& delivery);
    void handleButton(std::uint32_t button, bool press, std::uint32_t time, Delivery& delivery);
    void handleXkbEvent(const void* event, Delivery& delivery);
    bool isTakenByKeyGrab(std::uint8_t key);
    bool takeEcho(std::size_t slot);
    void addEcho(std::size_t slot);
    bool grabLocked();
    bool grabKeyLocked(const X11KeyGrab& grab);
    void ungrabKeyLocked(const X11KeyGrab& grab);

    std::unique_ptr<X11Connection> connection_;
    const std::uint8_t xinputOpcode_;
    const std::uint8_t xkbEventBase_;
    std::uint32_t rulesNamesAtom_ = 0; // none until the stream starts
    const std::int32_t keyboardDevice_;
    Handler handler_;
    xkb_context* context_ = nullptr;

    mutable std::mutex keymapMutex_;
    std::shared_ptr<const X11KeyTable> keyTable_;
    std::atomic<std::uint32_t> group_{0};
    // The reader's only (under readerMutex_), once started.
    xkb_state* state_ = nullptr;
    std::bitset<256> keysDown_;

    std::mutex grabMutex_;
    std::atomic<bool> grabbed_{false};
    std::vector<X11KeyGrab> keyGrabs_;
    // Synthetic presses and releases still to come back: keys, then buttons.
    std::array<std::atomic<int>, 2 * 256 + 2 * 32> echoes_{};

    // Who reads the connection, and what a reader is woken through.
    std::mutex readerMutex_;
    std::shared_ptr<RunLoop> readerLoop_;
    bool started_ = false;
    bool stopped_ = false;
    const int wakeDescriptor_;
    std::shared_ptr<RunLoop> ownLoop_;
    std::thread ownThread_;

    // Deliveries are numbered as their events are read and made in that order, whichever
    // thread read them; stop() waits for those begun.
    std::mutex deliveryMutex_;
    std::condition_variable delivered_;
    std::uint64_t deliveriesBegun_ = 0;
    std::uint64_t deliveriesEnded_ = 0;
};

} // namespace tarvello::platform
