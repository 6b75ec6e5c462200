#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Workspace.h"
#include "platform/text/Trimming.h"
#include "tracking/ApplicationFilters.h"
#include "tracking/Applications.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"
#include "tracking/WindowExclusion.h"
#include "workspace/core/ModelDidChange.h"
#include "workspace/core/Space.h"
#include "workspace/core/WorkspaceCore.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tarvello {

namespace AXAttribute = platform::AXAttribute;

namespace {

constexpr const char* steamClientBundleIdentifier = "com.valvesoftware.steam";
constexpr const char* steamHelperBundleIdentifier = "com.valvesoftware.steam.helper";

bool isSteamHelper(const platform::RunningApplication& application) {
    auto identifier = application.bundleIdentifier();
    return identifier &&
           platform::trimmingWhitespaceAndNewlines(*identifier) == steamHelperBundleIdentifier;
}

// A Steam helper that already has a focused window keeps it: asking would lose it to Steam's
// own windows.
bool keepsItsFocusedWindow(const Application& application) {
    return isSteamHelper(*application.runningApplication) && application.focusedWindowID;
}

bool hasFocusedWindowInTable(const Application& application) {
    const auto& table = application.windowsStorage;
    return table.focusedWindowID && table.storage.count(*table.focusedWindowID);
}

bool hasIncludedWindow(const Application& application, bool onCurrentSpace) {
    return std::any_of(application.windowsStorage.storage.begin(),
                       application.windowsStorage.storage.end(), [&](const auto& entry) {
                           const auto& window = *entry.second;
                           if (window.exclusionReason(WindowExclusionOptions{})) {
                               return false;
                           }
                           return !onCurrentSpace ||
                                  std::any_of(
                                      window.spaces.begin(), window.spaces.end(),
                                      [](const auto& space) { return space && space->isCurrent; });
                       });
}

double latestAccess(const Application& application) {
    double latest = -1e300;
    for (const auto& [id, window] : application.windowsStorage.storage) {
        latest = std::max(latest, window->lastAccessedAt.secondsSinceReferenceDate);
    }
    return latest;
}

bool isSettling() {
    return WorkspaceCore::shared().isDisplayTopologySettling;
}

std::weak_ptr<Application> weakOf(Application& application) {
    return std::static_pointer_cast<Application>(application.shared_from_this());
}

void reconcileWhenRead(Application* application, bool applied) {
    if (application && applied) {
        application->reconcileFocusedWindow();
    }
}

// The focus operations read the windows on the query queue and reconcile again once they answer:
// an application slow to answer holds up its own focus, never the interface.
void readFocusedWindow(Application& application) {
    if (isSettling() || keepsItsFocusedWindow(application)) {
        return;
    }
    auto weak = weakOf(application);
    application.performWindowAttributeQuery(Application::WindowAttribute::focused, [weak] {
        if (auto self = weak.lock()) {
            self->reconcileFocusedWindow();
        }
    });
}

void readMainAndFocusedWindows(Application& application) {
    if (isSettling()) {
        return;
    }
    if (!keepsItsFocusedWindow(application)) {
        application.refreshMainAndFocusedWindows(reconcileWhenRead);
        return;
    }
    auto weak = weakOf(application);
    application.performWindowAttributeQuery(Application::WindowAttribute::main, [weak] {
        if (auto self = weak.lock()) {
            self->reconcileFocusedWindow();
        }
    });
}

} // namespace

void Applications::clearFocus(Application& application) {
    application.isFocused = false;
    application.focusedWindowID.reset();
    application.setFocusedWindow(nullptr);
    scheduleModelDidChangeNotification();
}

void Applications::focusApplication(Application& application) {
    application.isFocused = true;
    application.reconcileFocusedWindow();
    readFocusedWindow(application);
}

void Applications::refreshFocusedApplication() {
    if (!hasAccessibilityPermission) {
        bool anyMark = focusedApplication ||
                       std::any_of(storage.begin(), storage.end(), [](const auto& entry) {
                           return entry.second->isFocused || hasFocusedWindowInTable(*entry.second);
                       });
        if (anyMark) {
            clearFocusedApplication();
        }
        return;
    }
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (frontmost && isUniversalControlApplication(*frontmost)) {
        clearFocusedApplication();
        return;
    }
    if (frontmost && isOwnApplication(*frontmost) && !isOwnSettingsWindowKey()) {
        return;
    }
    ApplicationPtr candidate;
    if (frontmost && shouldTrackApplication(*frontmost)) {
        candidate = application(frontmost->processIdentifier());
        if (!candidate) {
            candidate = addApplication(frontmost);
        }
    }
    auto focused = setFocusedApplication(candidate);
    if (focused) {
        focused->reconcileFocusedWindow();
        readMainAndFocusedWindows(*focused);
    }
    for (const auto& [pid, stored] : storage) {
        if (stored != focused) {
            clearFocus(*stored);
        }
    }
}

ApplicationPtr Applications::setFocusedApplication(ApplicationPtr candidate) {
    if (candidate &&
        candidate->runningApplication->bundleIdentifier() == steamClientBundleIdentifier) {
        if (auto helper = preferredSteamHelperApplication()) {
            candidate = helper;
        }
    }
    if (focusedApplication && candidate &&
        candidate->runningApplication->processIdentifier() ==
            focusedApplication->runningApplication->processIdentifier()) {
        focusedApplication = candidate;
        focusApplication(*candidate);
        return candidate;
    }
    if (!focusedApplication && !candidate) {
        return nullptr;
    }
    if (auto previous = std::exchange(focusedApplication, candidate)) {
        clearFocus(*previous);
    }
    if (candidate) {
        focusApplication(*candidate);
    }
    scheduleModelDidChangeNotification();
    return candidate;
}

ApplicationPtr Applications::preferredSteamHelperApplication() const {
    std::vector<ApplicationPtr> candidates;
    for (const auto& [pid, stored] : storage) {
        if (isSteamHelper(*stored->runningApplication) && hasIncludedWindow(*stored, false)) {
            candidates.push_back(stored);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ApplicationPtr& left, const ApplicationPtr& right) {
                         auto key = [](const Application& application) {
                             return std::tuple(hasFocusedWindowInTable(application),
                                               hasIncludedWindow(application, true),
                                               latestAccess(application));
                         };
                         return key(*left) > key(*right);
                     });
    return candidates.empty() ? nullptr : candidates.front();
}

void Applications::markWindowFocused(const WindowPtr& window) {
    auto owner = window ? window->application() : nullptr;
    if (!owner) {
        return;
    }
    if (focusedApplication && focusedApplication != owner) {
        clearFocus(*focusedApplication);
    }
    focusedApplication = owner;
    owner->isFocused = true;
    owner->focusedWindowID = window->id;
    owner->setFocusedWindow(window);
    scheduleModelDidChangeNotification();
}

void Applications::clearFocusedApplication() {
    for (const auto& [pid, stored] : storage) {
        if (stored->isFocused || hasFocusedWindowInTable(*stored)) {
            clearFocus(*stored);
        }
    }
    focusedApplication = nullptr;
    Windows::shared().focusedWindowID.reset();
    scheduleModelDidChangeNotification();
}

bool Applications::shouldKeepSteamHelperFocus(
    const platform::RunningApplication& deactivated) const {
    if (!isSteamHelper(deactivated) || !focusedApplication ||
        focusedApplication->runningApplication->processIdentifier() !=
            deactivated.processIdentifier() ||
        !isSteamHelper(*focusedApplication->runningApplication)) {
        return false;
    }
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (!frontmost) {
        return false;
    }
    return normalizedApplicationBundleIdentifier(frontmost->bundleIdentifier()) ==
               steamClientBundleIdentifier ||
           (isOwnApplication(*frontmost) && !isOwnSettingsWindowKey());
}

bool Applications::focusedApplicationNeedsRefresh() const {
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (!frontmost || isUniversalControlApplication(*frontmost) ||
        !shouldTrackApplication(*frontmost)) {
        return focusedApplication != nullptr;
    }
    if (isOwnApplication(*frontmost) && !isOwnSettingsWindowKey()) {
        return false;
    }
    auto expected = application(frontmost->processIdentifier());
    if (!expected) {
        return focusedApplication != nullptr;
    }
    if (expected->runningApplication->bundleIdentifier() == steamClientBundleIdentifier) {
        if (auto helper = preferredSteamHelperApplication()) {
            expected = helper;
        }
    }
    return !focusedApplication || focusedApplication->runningApplication->processIdentifier() !=
                                      expected->runningApplication->processIdentifier();
}

} // namespace tarvello
