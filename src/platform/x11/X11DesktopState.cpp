#include "platform/x11/X11DesktopState.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <utility>

namespace tarvello::platform {

namespace {

// Whether the server sent an event before it handled the request with that sequence number: an
// event carries the number of the last request handled.
bool sentBefore(std::uint32_t eventSequence, std::uint32_t request) {
    return static_cast<std::int32_t>(request - eventSequence) > 0;
}

// Properties whose change stays inside the window: who owns it and whether a task bar lists it
// stay as they were.
constexpr unsigned ownFields = X11Field::title | X11Field::state | X11Field::desktop |
                               X11Field::geometry | X11Field::extents | X11Field::strut |
                               X11Field::protocols;

// The application's icon becomes the picture its window hands over.
void showWindowIcon(X11Snapshot& snapshot, int processIdentifier, const X11Icon& icon) {
    snapshot.applications.at(processIdentifier)
        .running->update([&](RunningApplicationState& state) {
            state.icon = std::make_shared<const ApplicationIcon>(
                ApplicationIcon{ApplicationIcon::Kind::pixels, state.localizedName.value_or(""),
                                std::nullopt, int(icon.width), int(icon.height), icon.pixels});
        });
}

} // namespace

std::shared_ptr<X11DesktopState> X11DesktopState::start(std::unique_ptr<X11Connection> connection,
                                                        X11ApplicationDescriber describe) {
    if (!connection) {
        return nullptr;
    }
    auto state =
        std::make_shared<X11DesktopState>(Token{}, std::move(connection), std::move(describe));
    if (!state->readEverything()) {
        return nullptr;
    }
    auto* self = state.get();
    state->thread_ = std::make_unique<X11EventThread>(
        *state->connection_,
        X11EventThread::Handler{
            [self](const xcb_generic_event_t& event) { self->handleEvent(event); },
            [self] { self->drained(); }, [self] { self->connectionLost(); }});
    return state;
}

X11DesktopState::X11DesktopState(Token, std::unique_ptr<X11Connection> connection,
                                 X11ApplicationDescriber describe)
    : connection_(std::move(connection)), reader_(*connection_), registry_(std::move(describe)) {}

X11DesktopState::~X11DesktopState() {
    stop();
}

void X11DesktopState::stop() {
    thread_.reset();
}

std::shared_ptr<const X11Snapshot> X11DesktopState::snapshot() const {
    std::lock_guard lock(mutex_);
    return current_;
}

X11DesktopState::Counts X11DesktopState::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

bool X11DesktopState::isConnected() const {
    return !lost_.load();
}

void X11DesktopState::setListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void X11DesktopState::setConnectionLostHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    lostHandler_ = std::move(handler);
}

void X11DesktopState::setScreens(std::vector<X11ScreenPlace> screens) {
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<X11Snapshot>(*current_);
    next->screens = std::move(screens);
    current_ = std::move(next);
}

bool X11DesktopState::readEverything() {
    // The root's size changes with the screens (RandR).
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_->xcb(), connection_->root(), XCB_CW_EVENT_MASK, &mask);
    auto root = reader_.readRoot();
    if (!root) {
        return false;
    }
    auto next = std::make_shared<X11Snapshot>();
    next->root = std::move(*root);
    std::map<xcb_window_t, unsigned> fields;
    for (auto id : next->root.stacking) {
        fields[id] = X11Field::all;
    }
    auto vanished = reader_.readWindows(fields, next->windows);
    std::erase_if(next->root.stacking, [&](xcb_window_t id) { return !next->windows.count(id); });
    auto iconless = registry_.assign(*next, X11Snapshot{});
    readIcons(*next, iconless);
    std::lock_guard lock(mutex_);
    current_ = std::move(next);
    return !connection_->hasError();
}

void X11DesktopState::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7F) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (change.window == connection_->ownWindow()) {
            ++markersSeen_;
        } else if (change.window == connection_->root()) {
            const auto& ewmh = connection_->ewmh();
            for (auto atom : {ewmh._NET_CLIENT_LIST_STACKING, ewmh._NET_CLIENT_LIST,
                              ewmh._NET_NUMBER_OF_DESKTOPS, ewmh._NET_CURRENT_DESKTOP,
                              ewmh._NET_DESKTOP_NAMES}) {
                rootDirty_ |= change.atom == atom;
            }
            if (change.atom == ewmh._NET_CLIENT_LIST_STACKING ||
                change.atom == ewmh._NET_CLIENT_LIST) {
                for (auto id : std::exchange(reframedWindows_, {})) {
                    dirtyWindows_[id] |= X11Field::geometry | X11Field::extents;
                }
            }
            // A new window manager frames every window anew, and may place it elsewhere
            // without telling the window: each is read again.
            if (change.atom == ewmh._NET_SUPPORTING_WM_CHECK) {
                std::lock_guard lock(mutex_);
                for (const auto& [id, window] : current_->windows) {
                    dirtyWindows_[id] |= X11Field::geometry | X11Field::extents;
                }
            }
            if (change.atom == ewmh._NET_ACTIVE_WINDOW) {
                activeDirty_ = true;
                activeWindowChangeTime_ = change.time;
                if (pendingActivation_ &&
                    sentBefore(event.full_sequence, pendingActivation_->readSequence)) {
                    pendingActivation_->changeTime = change.time;
                }
            }
        } else if (auto field = reader_.fieldOfProperty(change.atom)) {
            // A manager sets the decorations once it has framed the window, and a frame moved
            // around the window tells it nothing: its place is read with them.
            dirtyWindows_[change.window] |=
                field & X11Field::extents ? field | X11Field::geometry : field;
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        destroyedWindows_.insert(destroyed.window);
        dirtyWindows_.erase(destroyed.window);
        reframedWindows_.erase(destroyed.window);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        // Framed or unframed: a window manager came or went, and the window's place on the root
        // may have changed with no configure event.
        const auto& moved = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        dirtyWindows_[moved.window] |= X11Field::geometry | X11Field::extents;
        reframedWindows_.insert(moved.window);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& change = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (change.window == connection_->root()) {
            rootDirty_ = true;
        } else {
            dirtyWindows_[change.window] |= X11Field::geometry;
        }
        break;
    }
    default:
        break;
    }
}

bool X11DesktopState::hasChanges() const {
    return rootDirty_ || activeDirty_ || !dirtyWindows_.empty() || !destroyedWindows_.empty();
}

void X11DesktopState::drained() {
    tellActivationTime();
    while (hasChanges()) {
        if (!isDeliveryAwaited()) {
            refresh();
            break;
        }
        // Which application is active is wanted at once, also while the main queue is behind
        // (keys are judged by it): a change of it between known windows is read on its own.
        if (activeDirty_) {
            refreshActiveWindow();
        }
        if (hasChanges() && deferUntilDelivered()) {
            return;
        }
    }
    // Every event before the markers seen is in the state now.
    {
        std::lock_guard lock(mutex_);
        if (markersRead_ == markersSeen_) {
            return;
        }
        markersRead_ = markersSeen_;
    }
    changed_.notify_all();
}

bool X11DesktopState::isDeliveryAwaited() const {
    std::lock_guard lock(mutex_);
    return deliveryInFlight_ && waiters_ == 0;
}

// Decided under the lock the delivery takes: a delivery that ran since the last look has
// already cleared the flag it would wake this thread by, so the changes are read now instead.
bool X11DesktopState::deferUntilDelivered() {
    std::lock_guard lock(mutex_);
    if (!deliveryInFlight_ || waiters_ > 0) {
        return false;
    }
    deferred_ = true;
    ++counts_.postponed;
    return true;
}

void X11DesktopState::refresh() {
    if (refreshChangedWindows()) {
        return;
    }
    auto previous = snapshot();
    auto next = std::make_shared<X11Snapshot>(*previous);
    std::map<xcb_window_t, unsigned> fields;
    // A window's number is free again once it is destroyed: a list that still names it names
    // the next window to take the number, which is read afresh.
    auto destroyed = std::exchange(destroyedWindows_, {});
    for (auto id : destroyed) {
        next->windows.erase(id);
    }
    bool rootRead = std::exchange(rootDirty_, false);
    rootRead = std::exchange(activeDirty_, false) || rootRead;
    if (rootRead) {
        auto root = reader_.readRoot();
        if (!root) {
            return; // the event thread reports the lost connection
        }
        next->root = std::move(*root);
        for (auto id : next->root.stacking) {
            if (!next->windows.count(id)) {
                fields[id] = X11Field::all;
            }
        }
        std::set<xcb_window_t> listed(next->root.stacking.begin(), next->root.stacking.end());
        std::erase_if(next->windows, [&](const auto& entry) { return !listed.count(entry.first); });
    }
    // The news of a destroyed window can come after the next window of that number was read:
    // one still listed is read again, and stays only if it is there.
    for (auto id : destroyed) {
        if (std::find(next->root.stacking.begin(), next->root.stacking.end(), id) !=
            next->root.stacking.end()) {
            fields.try_emplace(id, X11Field::all);
        }
    }
    for (const auto& [id, dirt] : std::exchange(dirtyWindows_, {})) {
        if (next->windows.count(id) && !fields.count(id)) {
            fields[id] = dirt;
        }
    }
    // A changed icon matters only to an application without one from its desktop entry.
    for (auto& [id, asked] : fields) {
        if ((asked & X11Field::icon) && asked != X11Field::all) {
            asked &= ~X11Field::icon;
            auto owner = previous->owner(id);
            auto* application = owner ? previous->application(*owner) : nullptr;
            auto icon = application ? application->running->icon() : nullptr;
            if (application && (!icon || icon->kind == ApplicationIcon::Kind::pixels)) {
                asked |= X11Field::icon;
            }
        }
    }
    reader_.readWindows(fields, next->windows);
    std::erase_if(next->root.stacking, [&](xcb_window_t id) { return !next->windows.count(id); });
    auto iconless = registry_.assign(*next, *previous);
    readIcons(*next, iconless);
    for (const auto& [id, asked] : fields) {
        auto* window = next->window(id);
        if ((asked & X11Field::icon) && asked != X11Field::all && window && window->icon) {
            showWindowIcon(*next, *next->owner(id), *window->icon);
        }
    }
    if (rootRead) {
        noteActivation(*previous, *next);
    }
    auto events = eventsBetween(*previous, *next);
    publish(std::move(next), std::move(events));
}

// A window not read yet leaves it to the whole read that reads the window.
void X11DesktopState::refreshActiveWindow() {
    auto active = reader_.readActiveWindow();
    if (!active) {
        return; // the event thread reports the lost connection
    }
    auto previous = snapshot();
    if (*active != XCB_WINDOW_NONE && !previous->window(*active)) {
        return;
    }
    activeDirty_ = false;
    if (*active == previous->root.activeWindow) {
        return;
    }
    auto next = std::make_shared<X11Snapshot>(*previous);
    next->root.activeWindow = *active;
    registry_.assign(*next, *previous);
    noteActivation(*previous, *next);
    auto events = eventsBetween(*previous, *next);
    publish(std::move(next), std::move(events));
}

void X11DesktopState::noteActivation(const X11Snapshot& previous, const X11Snapshot& next) {
    auto active = next.activeProcess();
    if (!active || active == previous.activeProcess()) {
        return;
    }
    pendingActivation_ =
        PendingActivation{*active, reader_.activeWindowReadSequence(), activeWindowChangeTime_};
    // Makes sure a next batch comes, holding every change sent before the read.
    connection_->sendWake();
}

void X11DesktopState::tellActivationTime() {
    auto pending = std::exchange(pendingActivation_, std::nullopt);
    if (!pending || !pending->changeTime) {
        return;
    }
    auto shot = snapshot();
    auto* application = shot->application(pending->processIdentifier);
    if (!application || shot->activeProcess() != pending->processIdentifier) {
        return;
    }
    // Input events carry the same server time, in nanoseconds.
    auto time = std::uint64_t(*pending->changeTime) * 1'000'000;
    application->running->update([time](RunningApplicationState& state) {
        if (state.isActive && !state.activationTimestamp) {
            state.activationTimestamp = time;
        }
    });
}

// A title, a state, a desktop or a frame of known windows changed, nothing else: those windows
// alone are read and changed where they are, at their own cost whatever the number of windows.
bool X11DesktopState::refreshChangedWindows() {
    if (rootDirty_ || activeDirty_ || !destroyedWindows_.empty() || dirtyWindows_.empty() ||
        std::any_of(dirtyWindows_.begin(), dirtyWindows_.end(),
                    [](const auto& entry) { return entry.second & ~ownFields; })) {
        return false;
    }
    std::map<xcb_window_t, X11ClientWindow> read;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, asked] : dirtyWindows_) {
            if (auto* window = current_->window(id)) {
                read.emplace(id, *window);
            }
        }
    }
    auto fields = std::exchange(dirtyWindows_, {});
    std::erase_if(fields, [&](const auto& entry) { return !read.count(entry.first); });
    if (fields.empty()) {
        return true;
    }
    if (!reader_.readWindows(fields, read).empty()) {
        // Gone between its news and the read: the whole state is read again.
        dirtyWindows_ = std::move(fields);
        return false;
    }
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        auto events = applyWindowChanges(writableLocked(), std::move(read), registry_);
        ++counts_.windowRereads;
        post = queueLocked(std::move(events));
    }
    announce(post);
    return true;
}

// The snapshot to change: the published one itself while no reader holds it (readers take it
// under the lock held here), else a copy that takes its place.
X11Snapshot& X11DesktopState::writableLocked() {
    if (current_.use_count() > 1) {
        current_ = std::make_shared<X11Snapshot>(*current_);
    } else {
        // What the last reader read of it happened before it let go.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *current_;
}

void X11DesktopState::readIcons(X11Snapshot& next, const std::vector<int>& applications) {
    std::map<xcb_window_t, unsigned> fields;
    std::map<int, xcb_window_t> source;
    for (auto pid : applications) {
        auto listed = next.listedWindows(pid);
        if (!listed.empty()) {
            fields[listed.front()] = X11Field::icon;
            source[pid] = listed.front();
            next.applications.at(pid).iconLookedAt = listed.front();
        }
    }
    if (fields.empty()) {
        return;
    }
    reader_.readWindows(fields, next.windows);
    for (const auto& [pid, id] : source) {
        if (auto* window = next.window(id); window && window->icon) {
            showWindowIcon(next, pid, *window->icon);
        }
    }
}

void X11DesktopState::publish(std::shared_ptr<X11Snapshot> next,
                              std::vector<X11DesktopEvent> events) {
    bool post = false;
    {
        std::lock_guard lock(mutex_);
        current_ = std::move(next);
        post = queueLocked(std::move(events));
    }
    announce(post);
}

// Whether the events need a delivery posted: one already on its way takes them too.
bool X11DesktopState::queueLocked(std::vector<X11DesktopEvent> events) {
    ++counts_.rereads;
    pending_.insert(pending_.end(), std::make_move_iterator(events.begin()),
                    std::make_move_iterator(events.end()));
    if (pending_.empty() || deliveryInFlight_) {
        return false;
    }
    deliveryInFlight_ = true;
    return true;
}

void X11DesktopState::announce(bool post) {
    changed_.notify_all();
    if (post) {
        MainQueue::async([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->deliver();
            }
        });
    }
}

void X11DesktopState::deliver() {
    std::vector<X11DesktopEvent> events;
    bool deferred = false;
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        events.swap(pending_);
        deliveryInFlight_ = false;
        ++counts_.deliveries;
        deferred = std::exchange(deferred_, false);
        listener = listener_;
    }
    if (deferred && thread_) {
        thread_->wake();
    }
    if (listener && !events.empty()) {
        listener(events);
    }
}

bool X11DesktopState::waitFor(const std::function<bool(const X11Snapshot&)>& ready,
                              double seconds) {
    std::unique_lock lock(mutex_);
    if (!lost_ && ready(*current_)) {
        return true;
    }
    ++waiters_;
    bool wake = std::exchange(deferred_, false);
    lock.unlock();
    if (wake && thread_) {
        thread_->wake();
    }
    lock.lock();
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(std::max(seconds, 0.0)));
    bool held = changed_.wait_until(lock, deadline, [&] { return lost_ || ready(*current_); });
    --waiters_;
    return held && !lost_;
}

bool X11DesktopState::synchronize(double seconds) {
    std::unique_lock lock(mutex_);
    auto marker = ++markersSent_;
    ++waiters_;
    lock.unlock();
    connection_->sendMarker();
    lock.lock();
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(std::max(seconds, 0.0)));
    bool read =
        changed_.wait_until(lock, deadline, [&] { return lost_ || markersRead_ >= marker; });
    --waiters_;
    return read && !lost_;
}

void X11DesktopState::connectionLost() {
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        if (lost_.exchange(true)) {
            return;
        }
        handler = lostHandler_;
    }
    Log::component("X11", "the connection to the X server broke: " + connection_->breakReason());
    changed_.notify_all();
    if (handler) {
        MainQueue::async(std::move(handler));
    }
}

} // namespace tarvello::platform
