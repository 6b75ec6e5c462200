#include "platform/x11/X11Desktop.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/dbus/LauncherEntryBadges.h"
#include "platform/desktop/DockService.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11AtSpiAccessibility.h"
#include "platform/x11/X11AtSpiScrollBar.h"
#include "platform/x11/X11AttentionWatch.h"
#include "platform/x11/X11BadgeDock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11Displays.h"
#include "platform/x11/X11EventPoster.h"
#include "platform/x11/X11EventTaps.h"
#include "platform/x11/X11InputSources.h"
#include "platform/x11/X11InputStream.h"
#include "platform/x11/X11WindowActions.h"
#include "platform/x11/X11WindowCapture.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11Workspace.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::platform {

// Linux has no Dock: its settings read as unknown and its requests go nowhere, but for Show
// Desktop, which the window manager's own mode does. Only the badge reads find one while the
// session bus's badges are watched.
class X11AbsentDock final : public DockService {
public:
    explicit X11AbsentDock(std::shared_ptr<X11WindowActions> actions)
        : actions_(std::move(actions)) {}

    DockOrientationAndPinning orientationAndPinning() override { return {}; }
    void setOrientationAndPinning(DockOrientationAndPinning) override {}
    bool isAutoHideEnabled() override { return false; }
    void setAutoHideEnabled(bool) override {}
    void sendNotification(const std::string& name) override {
        if (name == dockShowDesktopNotification && !actions_->toggleShowingDesktop() &&
            !std::exchange(saidNoShowDesktop_, true)) {
            Log::component("X11", "the window manager has no show-desktop mode "
                                  "(_NET_SHOWING_DESKTOP): Show Desktop does nothing");
        }
    }
    std::optional<int> dockProcessIdentifier() override {
        return hasBadges ? std::optional(X11BadgeDock::processIdentifier) : std::nullopt;
    }
    bool isAbsentByDesign() const override { return true; }

    bool hasBadges = false;

private:
    std::shared_ptr<X11WindowActions> actions_;
    bool saidNoShowDesktop_ = false;
};

namespace {

// The other desktop's Spaces settings, which the window manager's desktops answer.
constexpr const char* spacesDomain = "com.apple.spaces";

// Whether a window manager that keeps the hints runs: it names its check window on the root.
bool hasWindowManager(X11Connection& connection) {
    auto* xcb = connection.xcb();
    auto reply = takeReply(xcb_get_property_reply(
        xcb,
        xcb_get_property(xcb, 0, connection.root(), connection.ewmh()._NET_SUPPORTING_WM_CHECK,
                         XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    return reply && reply->type == XCB_ATOM_WINDOW &&
           xcb_get_property_value_length(reply.get()) == 4;
}

// A login session starts its programs beside its window manager: up to `seconds` are given to
// one to name its check window, woken by the root's property changes.
bool awaitWindowManager(X11Connection& connection, double seconds) {
    if (bool present = hasWindowManager(connection); present || seconds <= 0) {
        return present;
    }
    Log::component("X11", "no window manager keeps the hints yet; waiting up to " +
                              std::to_string(static_cast<int>(seconds)) + " s for one");
    auto* xcb = connection.xcb();
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(xcb, connection.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(xcb);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Asked after listening, so that no change falls between the answer and the wait.
    while (!hasWindowManager(connection)) {
        bool changed = false;
        while (auto* event = xcb_poll_for_event(xcb)) {
            changed = true;
            std::free(event);
        }
        if (changed) {
            continue;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(xcb)) {
            return false;
        }
        pollfd readable{xcb_get_file_descriptor(xcb), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
    return true;
}

} // namespace

std::shared_ptr<X11Desktop> X11Desktop::open(Options options, std::string* error) {
    auto fail = [&](std::string reason) -> std::shared_ptr<X11Desktop> {
        if (error) {
            *error = std::move(reason);
        }
        return nullptr;
    };
    auto connection = X11Connection::open(options.displayName);
    if (!connection) {
        return fail("no X server answers at \"" + options.displayName + "\"");
    }
    if (!awaitWindowManager(*connection, options.windowManagerWait)) {
        return fail("no window manager keeps the window-manager hints (EWMH)");
    }
    auto describe = options.describe ? options.describe : standardX11ApplicationDescriber();
    auto state = X11DesktopState::start(std::move(connection), std::move(describe));
    if (!state) {
        return fail("the X server broke off the first read");
    }
    return std::make_shared<X11Desktop>(Token{}, std::move(options), std::move(state));
}

X11Desktop::X11Desktop(Token, Options options, std::shared_ptr<X11DesktopState> state)
    : options_(std::move(options)), state_(std::move(state)),
      displays_(std::make_shared<X11Displays>(state_)),
      actions_(std::make_shared<X11WindowActions>(state_, options_.actionTimeout)),
      windowServer_(std::make_unique<X11WindowServer>(state_, displays_, actions_)),
      accessibility_(std::make_unique<X11Accessibility>(state_, actions_)),
      controls_(std::make_unique<X11AtSpiAccessibility>(
          *accessibility_, state_,
          X11AtSpiAccessibility::Options{options_.sessionBusAddress, 1.0})),
      badgeDock_(std::make_shared<X11BadgeDock>(
          *controls_, state_,
          [this](const std::string& desktopId) {
              auto badge = badges_ ? badges_->badge(desktopId) : std::nullopt;
              return badge ? badge->label() : std::nullopt;
          },
          [this](int processIdentifier) {
              return attention_ && attention_->demandsAttention(processIdentifier);
          })),
      workspace_(std::make_unique<X11Workspace>(state_, actions_)),
      dock_(std::make_unique<X11AbsentDock>(actions_)),
      capture_(std::make_shared<X11WindowCapture>(state_)),
      distributedCenter_(std::make_shared<NotificationCenter>()) {
    startInput();
    startBadges();
    // The services live as long as the desktop; the state may outlive it in a late block.
    state_->setListener([this, accessibility = accessibility_.get(), workspace = workspace_.get(),
                         displays = displays_.get()](const std::vector<X11DesktopEvent>& events) {
        badgesOfEndedApplications(events);
        for (const auto& event : events) {
            switch (event.kind) {
            case X11DesktopEvent::Kind::accessibility:
                accessibility->deliver(event);
                break;
            case X11DesktopEvent::Kind::workspace:
            case X11DesktopEvent::Kind::runningApplications:
                workspace->deliver(event);
                break;
            case X11DesktopEvent::Kind::screens:
                displays->reservationsChanged();
                break;
            }
        }
    });
}

void X11Desktop::startInput() {
    std::string error;
    input_ = X11InputStream::open(options_.displayName, &error);
    if (!input_) {
        Log::component("X11", "no keys of other applications and no synthetic input: " + error);
        return;
    }
    inputSources_ = std::make_unique<X11InputSources>(input_);
    eventTaps_ = std::make_shared<X11EventTaps>(input_, [state = state_] {
        return X11EventTaps::KeyTarget{state->snapshot()->activeProcess().value_or(0)};
    });
    eventPoster_ = std::make_unique<X11EventPoster>(
        input_,
        [state = state_, actions = actions_](std::int32_t processIdentifier) {
            if (state->snapshot()->activeProcess() == processIdentifier) {
                return true;
            }
            return actions->activateApplication(processIdentifier, true);
        },
        [state = state_](DesktopPoint point) { return state->snapshot()->toRoot(point); },
        // Runs on the poster's wheel queue, which it drains before the services here go.
        [state = state_, controls = controls_.get(),
         windows = accessibility_.get()](DesktopPoint point) -> X11ScrollArea {
            auto snapshot = state->snapshot();
            // Scroll mode scrolls the application in front: it is asked first, as the order of
            // the windows read a moment ago may be behind.
            std::vector<int> processes;
            if (auto active = snapshot->activeProcess()) {
                processes.push_back(*active);
            }
            auto owner = windows->elementAtPosition(windows->systemWideElement(), float(point.x),
                                                    float(point.y));
            if (owner.error == AXError::success &&
                (processes.empty() || processes.front() != owner.element.processIdentifier())) {
                processes.push_back(owner.element.processIdentifier());
            }
            auto bus = controls->bus();
            X11ScrollArea area;
            for (auto process : processes) {
                area = x11ScrollAreaAt(bus, process, snapshot->toRoot(point));
                if (!area.answered || area.vertical || area.horizontal) {
                    break;
                }
            }
            return area;
        });
    input_->start({[taps = eventTaps_.get(), state = state_](const InputEvent& event,
                                                             const X11KeyPress& key) {
                       // The stream tells the pointer in root pixels.
                       if (EventType::isMouseButton(event.type)) {
                           auto inPoints = event;
                           inPoints.location = state->snapshot()->toDesktop(event.location);
                           taps->deliver(inPoints, key);
                           return;
                       }
                       taps->deliver(event, key);
                   },
                   [sources = inputSources_.get()] { sources->keyboardChanged(); }});
}

void X11Desktop::badgesOfEndedApplications(const std::vector<X11DesktopEvent>& events) {
    std::vector<std::string> ended;
    for (const auto& event : events) {
        // Whether others still run is judged as the end was seen, not by the desktop of now:
        // an application started again since holds no badge of the one that ended.
        if (event.kind == X11DesktopEvent::Kind::workspace && event.application &&
            event.name == WorkspaceNotifications::didTerminateApplication &&
            !event.othersOfItsIdentifierRun) {
            if (auto identifier = event.application->bundleIdentifier()) {
                ended.push_back(*identifier);
            }
        }
    }
    if (badges_ && !ended.empty()) {
        badges_->applicationsEnded(ended);
    }
}

void X11Desktop::startBadges() {
    auto bus = options_.sessionBusAddress.empty()
                   ? DBusConnection::open(DBusConnection::Bus::session)
                   : DBusConnection::open(options_.sessionBusAddress);
    badges_ = LauncherEntryBadges::start(
        bus,
        [weak = std::weak_ptr<X11BadgeDock>(badgeDock_)](const std::vector<std::string>& ids) {
            MainQueue::async([weak, ids] {
                if (auto dock = weak.lock()) {
                    dock->labelsChanged(ids);
                }
            });
        },
        [state = state_](const std::string& desktopId) {
            auto snapshot = state->snapshot();
            for (const auto& [pid, application] : snapshot->applications) {
                if (application.running->bundleIdentifier() == desktopId) {
                    return true;
                }
            }
            return false;
        });
    attention_ = X11AttentionWatch::start(
        options_.displayName,
        [weak = std::weak_ptr<X11BadgeDock>(badgeDock_)](const std::vector<std::int32_t>& pids) {
            MainQueue::async([weak, pids] {
                if (auto dock = weak.lock()) {
                    dock->attentionChanged(pids);
                }
            });
        });
    dock_->hasBadges = badges_ || attention_;
    if (!badges_) {
        Log::component("X11", "no application badges: the session bus cannot be watched");
    }
}

X11Desktop::~X11Desktop() {
    // Their deliveries read the badge Dock.
    badges_.reset();
    attention_.reset();
    // The reader hands events to the taps and sources: it ends first.
    if (input_) {
        input_->stop();
    }
    state_->setListener(nullptr);
    state_->setConnectionLostHandler(nullptr);
    state_->stop();
}

Accessibility& X11Desktop::accessibility() {
    return *badgeDock_;
}

void X11Desktop::connectAccessibilityBus() {
    controls_->connectInBackground();
}

WindowServer& X11Desktop::windowServer() {
    return *windowServer_;
}

Workspace& X11Desktop::workspace() {
    return *workspace_;
}

DockService& X11Desktop::dock() {
    return *dock_;
}

Desktop& X11Desktop::others(const char* service) {
    if (!options_.others) {
        throw std::logic_error(std::string("the X11 desktop has no ") + service);
    }
    return *options_.others;
}

InputSources& X11Desktop::inputSources() {
    return inputSources_ ? *inputSources_ : others("keyboard input sources").inputSources();
}

EventTaps& X11Desktop::eventTaps() {
    return eventTaps_ ? *eventTaps_ : others("event taps").eventTaps();
}

EventPoster& X11Desktop::eventPoster() {
    return eventPoster_ ? *eventPoster_ : others("synthetic input").eventPoster();
}

// Nothing on Linux posts the other desktop's notifications between processes; the program's own
// posts still reach its observers.
NotificationCenter& X11Desktop::distributedNotificationCenter() {
    return *distributedCenter_;
}

std::shared_ptr<UserDefaults> X11Desktop::systemPreferenceDomain(const std::string& name) {
    // The window manager's desktops are one set for every display.
    if (name == spacesDomain) {
        return UserDefaults::makeReadOnly({{"spans-displays", true}});
    }
    return options_.others ? options_.others->systemPreferenceDomain(name)
                           : UserDefaults::makeReadOnly({});
}

void X11Desktop::setSystemPreferenceValue(const std::string& domain, const std::string& key,
                                          const std::optional<PropertyValue>& value) {
    if (options_.others && domain != spacesDomain) {
        options_.others->setSystemPreferenceValue(domain, key, value);
    }
}

DisplayMirrorTarget& X11Desktop::displayTarget() {
    return *displays_;
}

void X11Desktop::setConnectionLostHandler(std::function<void()> handler) {
    state_->setConnectionLostHandler(std::move(handler));
}

} // namespace tarvello::platform
