#include "platform/x11/X11AttentionWatch.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventThread.h"

#include <algorithm>
#include <iterator>

namespace tarvello::platform {

namespace {

// ICCCM: the urgency hint's bit in the flags that open WM_HINTS.
constexpr std::uint32_t urgencyHint = 1u << 8;

void listenToProperties(xcb_connection_t* xcb, xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(xcb, window, XCB_CW_EVENT_MASK, &mask);
}

} // namespace

std::unique_ptr<X11AttentionWatch> X11AttentionWatch::start(const std::string& displayName,
                                                            Changed changed) {
    auto connection = X11Connection::open(displayName);
    if (!connection) {
        return nullptr;
    }
    auto watch =
        std::make_unique<X11AttentionWatch>(Token{}, std::move(connection), std::move(changed));
    // Listening comes before the first read, so that no change falls between them.
    listenToProperties(watch->connection_->xcb(), watch->connection_->root());
    watch->readClientList();
    watch->dirty_ = false;
    for (const auto& [window, state] : watch->windows_) {
        if (state.demandsAttention && state.processIdentifier) {
            watch->asking_.insert(*state.processIdentifier);
        }
    }
    auto* raw = watch.get();
    watch->reader_ = std::make_unique<X11EventThread>(
        *watch->connection_,
        X11EventThread::Handler{[raw](const xcb_generic_event_t& event) { raw->handle(event); },
                                [raw] { raw->publish(); }, nullptr});
    return watch;
}

X11AttentionWatch::X11AttentionWatch(Token, std::unique_ptr<X11Connection> connection,
                                     Changed changed)
    : connection_(std::move(connection)), changed_(std::move(changed)) {}

X11AttentionWatch::~X11AttentionWatch() {
    reader_.reset();
}

bool X11AttentionWatch::demandsAttention(std::int32_t processIdentifier) const {
    std::lock_guard lock(mutex_);
    return asking_.count(processIdentifier) != 0;
}

void X11AttentionWatch::handle(const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
        return;
    }
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    auto& ewmh = connection_->ewmh();
    if (notify.window == connection_->root()) {
        if (notify.atom == ewmh._NET_CLIENT_LIST) {
            readClientList();
        }
        return;
    }
    auto known = windows_.find(notify.window);
    if (known != windows_.end() &&
        (notify.atom == ewmh._NET_WM_STATE || notify.atom == XCB_ATOM_WM_HINTS)) {
        known->second = readWindow(notify.window);
        dirty_ = true;
    }
}

void X11AttentionWatch::readClientList() {
    auto* xcb = connection_->xcb();
    auto& ewmh = connection_->ewmh();
    xcb_ewmh_get_windows_reply_t list{};
    std::vector<xcb_window_t> clients;
    if (xcb_ewmh_get_client_list_reply(&ewmh, xcb_ewmh_get_client_list(&ewmh, 0), &list, nullptr)) {
        clients.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    std::map<xcb_window_t, Window> windows;
    for (auto window : clients) {
        auto known = windows_.find(window);
        if (known != windows_.end()) {
            windows.insert(*known);
            continue;
        }
        listenToProperties(xcb, window);
        windows[window] = readWindow(window);
    }
    windows_ = std::move(windows);
    dirty_ = true;
}

X11AttentionWatch::Window X11AttentionWatch::readWindow(xcb_window_t window) {
    auto* xcb = connection_->xcb();
    auto& ewmh = connection_->ewmh();
    auto pidCookie = xcb_ewmh_get_wm_pid(&ewmh, window);
    auto stateCookie = xcb_ewmh_get_wm_state(&ewmh, window);
    auto hintsCookie = xcb_get_property(xcb, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 1);
    Window read;
    std::uint32_t pid = 0;
    if (xcb_ewmh_get_wm_pid_reply(&ewmh, pidCookie, &pid, nullptr)) {
        read.processIdentifier = static_cast<std::int32_t>(pid);
    }
    xcb_ewmh_get_atoms_reply_t state{};
    if (xcb_ewmh_get_wm_state_reply(&ewmh, stateCookie, &state, nullptr)) {
        read.demandsAttention =
            std::find(state.atoms, state.atoms + state.atoms_len,
                      ewmh._NET_WM_STATE_DEMANDS_ATTENTION) != state.atoms + state.atoms_len;
        xcb_ewmh_get_atoms_reply_wipe(&state);
    }
    auto hints = takeReply(xcb_get_property_reply(xcb, hintsCookie, nullptr));
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 4) {
        auto flags = *static_cast<const std::uint32_t*>(xcb_get_property_value(hints.get()));
        read.demandsAttention = read.demandsAttention || (flags & urgencyHint) != 0;
    }
    return read;
}

void X11AttentionWatch::publish() {
    if (!dirty_) {
        return;
    }
    dirty_ = false;
    std::set<std::int32_t> asking;
    for (const auto& [window, state] : windows_) {
        if (state.demandsAttention && state.processIdentifier) {
            asking.insert(*state.processIdentifier);
        }
    }
    std::vector<std::int32_t> changed;
    {
        std::lock_guard lock(mutex_);
        std::set_symmetric_difference(asking_.begin(), asking_.end(), asking.begin(), asking.end(),
                                      std::back_inserter(changed));
        asking_ = std::move(asking);
    }
    if (!changed.empty() && changed_) {
        changed_(changed);
    }
}

} // namespace tarvello::platform
