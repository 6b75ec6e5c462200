#include "tracking/Window.h"

#include "tracking/Application.h"

#include "foundation/DisplayText.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/Accessibility.h"
#include "tracking/Windows.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/Spaces.h"
#include "workspace/core/WindowQuery.h"
#include "workspace/core/WindowSpaces.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>

namespace tarvello {

using platform::Clock;
using platform::MainQueue;

namespace {

constexpr double messagingTimeout = 1.0;
constexpr int maximumTitleLength = 160;
constexpr int maximumRoleLength = 64;
constexpr int maximumRoleDescriptionLength = 80;
constexpr int maximumIdentifierLength = 256;
constexpr int maximumSubroleLength = 64;
// The overlap check that follows a change of focus.
constexpr double focusOverlapCheckDelay = 0.12;

bool isSettling() {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

std::optional<std::string> sanitized(const std::optional<std::string>& text, int maximumLength) {
    return sanitizedDisplayText(text ? std::optional<std::string_view>(*text) : std::nullopt,
                                maximumLength);
}

} // namespace

std::shared_ptr<Window> Window::make(const std::shared_ptr<Application>& application,
                                     std::uint32_t id, platform::AXElement element,
                                     std::optional<std::string_view> title) {
    return std::make_shared<Window>(Passkey{}, application, id, std::move(element), title);
}

Window::Window(Passkey, const std::shared_ptr<Application>& application, std::uint32_t windowID,
               platform::AXElement element, std::optional<std::string_view> windowTitle)
    : id(windowID), axUIElement(std::move(element)),
      title(sanitizedDisplayText(windowTitle, maximumTitleLength)),
      createdAt(Clock::current().now()), lastAccessedAt(createdAt), application_(application) {
    platform::Accessibility::current().setMessagingTimeout(axUIElement, messagingTimeout);
}

Window::~Window() {
    endObservation();
}

bool Window::isFocusedOrMainWindowOfFocusedApplication() const {
    auto owner = application();
    return owner && owner->isFocused && (owner->focusedWindowID == id || owner->mainWindowID == id);
}

void Window::bootstrapRefresh() {
    if (isSettling()) {
        return;
    }
    refreshSpaces();
    auto generation = ++bootstrapRefreshGeneration;
    auto token = WorkspaceCore::shared().beginWindowOrderRecoveryActivity();
    std::weak_ptr<Window> weakSelf = weak_from_this();
    performWindowQuery(
        makeAXQueryQueue(), [weakSelf, element = axUIElement, windowID = id, generation, token] {
            auto attributes = readWindowAttributes(element, windowID);
            auto parent = readAttachedParentWindowID(element, windowID);
            auto display = displayIDForWindowFrame(attributes.frame);
            MainQueue::async([weakSelf, generation, token, attributes, parent, display] {
                auto self = weakSelf.lock();
                if (self && generation == self->bootstrapRefreshGeneration && !isSettling()) {
                    self->identifier = sanitized(attributes.identifier, maximumIdentifierLength);
                    self->role = sanitized(attributes.role, maximumRoleLength);
                    self->roleDescription =
                        sanitized(attributes.roleDescription, maximumRoleDescriptionLength);
                    self->subrole = sanitized(attributes.subrole, maximumSubroleLength);
                    self->attachedParentWindowID = parent;
                    self->isMinimized = attributes.isMinimized.value_or(false);
                    self->frame = attributes.frame;
                    self->displayID = display;
                    self->scheduleInitialBarOverlapChecks();
                    self->installObserver();
                    if (self->isFocusedOrMainWindowOfFocusedApplication()) {
                        self->application()->reconcileFocusedWindow();
                    }
                    scheduleModelDidChangeNotification();
                }
                WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
            });
        });
}

void Window::refreshGeometry() {
    if (isSettling()) {
        return;
    }
    auto read = readWindowFrame(id);
    applyGeometry(read, read ? displayIDForWindowFrame(read) : std::nullopt);
}

void Window::applyGeometry(const std::optional<platform::DesktopRect>& read,
                           std::optional<std::uint32_t> display) {
    if (read) {
        if (frame == read && displayID == display) {
            return;
        }
        bool displayAppeared = !displayID && display;
        bool displayChanged = displayID != display;
        frame = read;
        displayID = display;
        if (displayChanged) {
            refreshSpaces();
            if (displayAppeared && isFocusedOrMainWindowOfFocusedApplication()) {
                application()->reconcileFocusedWindow();
            }
        }
        scheduleModelDidChangeNotification();
        return;
    }
    auto owner = application();
    bool keeps = owner && owner->isFocused &&
                 (isFocused || owner->focusedWindowID == id ||
                  (!owner->focusedWindowID && owner->mainWindowID == id));
    if (keeps) {
        return;
    }
    bool changed = frame || displayID;
    frame.reset();
    displayID.reset();
    if (changed) {
        scheduleModelDidChangeNotification();
    }
}

void Window::refreshSpaces() {
    if (isSettling()) {
        return;
    }
    if (isSpaceRefreshInFlight) {
        pendingSpaceRefreshRequested = true;
        return;
    }
    isSpaceRefreshInFlight = true;
    auto generation = ++spaceRefreshGeneration;
    auto token = WorkspaceCore::shared().beginWindowOrderRecoveryActivity();
    std::weak_ptr<Window> weakSelf = weak_from_this();
    performWindowQuery(makeSpaceQueryQueue(), [weakSelf, windowID = id, generation, token] {
        auto resolvedAt = Clock::current().uptime();
        auto spaceIDs = copySpaceIDsForWindow(windowID);
        MainQueue::async([weakSelf, generation, token, spaceIDs, resolvedAt] {
            if (auto self = weakSelf.lock()) {
                self->applySpaceRefresh(generation, spaceIDs, resolvedAt);
            }
            WorkspaceCore::shared().endWindowOrderRecoveryActivity(token);
        });
    });
}

void Window::applySpaceRefresh(std::int64_t generation, const std::vector<std::uint64_t>& spaceIDs,
                               double resolvedAt) {
    if (generation != spaceRefreshGeneration) {
        return;
    }
    isSpaceRefreshInFlight = false;
    if (applySpaces(spaceIDs, resolvedAt)) {
        if (isFocusedOrMainWindowOfFocusedApplication()) {
            application()->reconcileFocusedWindow();
        }
        scheduleModelDidChangeNotification();
    }
    if (pendingSpaceRefreshRequested) {
        pendingSpaceRefreshRequested = false;
        refreshSpaces();
    }
}

bool Window::applySpaces(const std::vector<std::uint64_t>& spaceIDs, double resolvedAt) {
    if (isSettling() || resolvedAt <= spacesResolvedAt) {
        return false;
    }
    spacesResolvedAt = resolvedAt;
    bool same = spaces.size() == spaceIDs.size() &&
                std::equal(spaces.begin(), spaces.end(), spaceIDs.begin(),
                           [](const SpacePtr& space, std::uint64_t spaceID) {
                               return space->id == spaceID;
                           });
    if (same) {
        return false;
    }
    auto& table = Spaces::shared();
    std::vector<SpacePtr> resolved;
    resolved.reserve(spaceIDs.size());
    for (auto spaceID : spaceIDs) {
        resolved.push_back(table.spaceForID(spaceID));
    }
    spaces = std::move(resolved);
    return true;
}

void Window::clearSharedFocus() {
    auto& shared = Windows::shared();
    if (shared.focusedWindowID && Windows::lookupWindow(*shared.focusedWindowID).get() == this) {
        shared.focusedWindowID.reset();
        scheduleModelDidChangeNotification();
    }
}

void Window::setFocused(bool focused) {
    if (exclusionReason(WindowExclusionOptions::strict())) {
        if (isFocused) {
            isFocused = false;
            clearSharedFocus();
            scheduleModelDidChangeNotification();
        } else {
            clearSharedFocus();
        }
        return;
    }
    auto& shared = Windows::shared();
    if (focused && !isFocused) {
        isFocused = true;
        lastAccessedAt = Clock::current().now();
        scheduleBarOverlapCheck(BarOverlapCheckReason::resize, focusOverlapCheckDelay);
        shared.focusedWindowID = id;
        Spaces::shared().scheduleFocusRecencyValidation(shared_from_this());
        scheduleModelDidChangeNotification();
    } else if (!focused && isFocused) {
        isFocused = false;
        clearSharedFocus();
        scheduleModelDidChangeNotification();
    } else if (focused) {
        if (shared.focusedWindowID != id) {
            shared.focusedWindowID = id;
            scheduleModelDidChangeNotification();
        }
    } else {
        clearSharedFocus();
    }
}

bool Window::isFocusedInWindowModel() const {
    auto owner = application();
    return owner && owner->isFocused && isFocused && Windows::shared().focusedWindowID == id &&
           Windows::lookupWindow(id).get() == this;
}

bool Window::isListedInWindowModel() const {
    return !exclusionReason(WindowExclusionOptions::strict());
}

platform::ApplicationIconRef Window::applicationIcon() const {
    auto owner = application();
    return owner ? owner->resolveIcon() : nullptr;
}

} // namespace tarvello
