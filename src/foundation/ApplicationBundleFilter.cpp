#include "foundation/ApplicationBundleFilter.h"

#include "foundation/LibraryApplicationBundleAllowList.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/desktop/Workspace.h"
#include "platform/fs/Paths.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <set>
#include <utility>

namespace tarvello {

namespace {

constexpr std::string_view coreServicesFolder = "/System/Library/CoreServices/";
constexpr std::string_view coreServicesApplicationsFolder =
    "/System/Library/CoreServices/Applications/";
constexpr std::string_view finderPath = "/System/Library/CoreServices/Finder.app";

const std::set<std::string>& excludedAgentBundleIdentifiers() {
    static const std::set<std::string> identifiers{
        "com.apple.accessibility.AXVisualSupportAgent",
        "com.apple.AccessibilityUIServer",
        "com.apple.AirPlayUIAgent",
        "com.apple.AppSSOAgent",
        "com.apple.backgroundtaskmanagement.agent",
        "com.apple.controlcenter",
        "com.apple.CoreLocationAgent",
        "com.apple.coreservices.uiagent",
        "com.apple.dock",
        "com.apple.keychainaccess",
        "com.apple.security.Keychain-Circle-Notification",
        "com.apple.shortcuts.events",
        "com.apple.Siri",
        "com.apple.Spotlight",
        "com.apple.systemuiserver",
        "com.apple.TextInputMenuAgent",
        "com.apple.TextInputSwitcher",
        "com.apple.UIKitSystemApp",
        "com.apple.UserNotificationCenter",
        "com.apple.wallpaper.agent",
        "com.apple.wifi.WiFiAgent",
        "com.apple.WindowManager",
    };
    return identifiers;
}

std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return result;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Without lower-cased copies: the filter runs for every process at each reconciliation.
bool containsIgnoringCase(std::string_view text, std::string_view part) {
    auto folded = [](unsigned char character) { return std::tolower(character); };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&folded](char left, char right) {
                           return folded(static_cast<unsigned char>(left)) ==
                                  folded(static_cast<unsigned char>(right));
                       }) != text.end();
}

bool isCoreServicesUserApplication(std::string_view path) {
    if (!startsWith(path, coreServicesApplicationsFolder)) {
        return false;
    }
    auto rest = path.substr(coreServicesApplicationsFolder.size());
    constexpr std::string_view app = ".app";
    return rest.size() >= app.size() && rest.substr(rest.size() - app.size()) == app &&
           rest.substr(0, rest.size() - app.size()).find('/') == std::string_view::npos;
}

bool isCoreServicesInternal(std::string_view path) {
    if (!startsWith(path, coreServicesFolder)) {
        return false;
    }
    auto rest = path.substr(coreServicesFolder.size());
    return rest != "Finder.app" && rest.find('/') == std::string_view::npos;
}

bool isLibraryScoped(std::string_view path, const std::optional<std::string>& bundleIdentifier,
                     bool coreServicesUserApplication) {
    bool inLibrary = startsWith(path, "/Library/") || startsWith(path, "/System/Library/") ||
                     containsIgnoringCase(path, "/Library/");
    bool exempt = bundleIdentifier && libraryApplicationBundleAllowList().count(*bundleIdentifier);
    return inLibrary && !coreServicesUserApplication && path != finderPath && !exempt;
}

bool isEmbeddedHelper(std::string_view path) {
    return containsIgnoringCase(path, ".app/Contents/") &&
           !containsIgnoringCase(path, ".app/Contents/Applications/") &&
           !containsIgnoringCase(path, ".app/Contents/Developer/Applications/");
}

struct CurrentApplicationBundle {
    std::optional<std::string> path;
    std::optional<std::string> identifier;
};

// The main bundle's location is fixed at launch: its resolution is kept, not read again for each
// bundle filtered. Keyed by the location, so that another location is resolved anew.
std::string resolvedOwnBundlePath(const std::string& location) {
    static std::mutex lock;
    static std::optional<std::pair<std::string, std::string>> resolved;
    std::lock_guard guard(lock);
    if (!resolved || resolved->first != location) {
        resolved.emplace(location, platform::canonicalPath(location));
    }
    return resolved->second;
}

CurrentApplicationBundle currentApplicationBundle() {
    CurrentApplicationBundle bundle;
    bundle.identifier = platform::OwnWindowRegistry::shared().mainBundleIdentifier();
    auto own = platform::Workspace::current().runningApplication(
        platform::ProcessInfo::current().processIdentifier());
    if (auto location = own ? own->bundlePath() : std::nullopt) {
        bundle.path = resolvedOwnBundlePath(*location);
    }
    return bundle;
}

bool isCurrentApplication(const std::string& path,
                          const std::optional<std::string>& bundleIdentifier) {
    auto current = currentApplicationBundle();
    // Two bundles without an identifier are not the same application by that alone.
    return (current.path && *current.path == path) ||
           (bundleIdentifier && current.identifier == bundleIdentifier);
}

} // namespace

bool isApplicationBundlePath(std::string_view path) {
    auto extension = lowercased(platform::pathExtension(path));
    return extension == "app" || extension == "desktop";
}

bool isApplicationBundleAllowed(std::string_view bundlePath,
                                const std::optional<std::string>& bundleIdentifier,
                                const ApplicationBundleFilterOptions& options) {
    auto extension = platform::pathExtension(bundlePath);
    if (extension != "app" && extension != "desktop" && !options.isProgramWithoutBundle) {
        return false;
    }
    auto path = options.resolvesSymlinks ? platform::canonicalPath(bundlePath)
                                         : platform::standardizedPath(bundlePath);
    if (isCurrentApplication(path, bundleIdentifier) && !options.allowsCurrentApplication) {
        return false;
    }
    bool coreServicesUserApplication = isCoreServicesUserApplication(path);
    if (isEmbeddedHelper(path) || containsIgnoringCase(path, ".framework/") ||
        (coreServicesUserApplication && !options.allowsCoreServicesUserApplication) ||
        isLibraryScoped(path, bundleIdentifier, coreServicesUserApplication) ||
        isCoreServicesInternal(path)) {
        return false;
    }
    if (bundleIdentifier &&
        (*bundleIdentifier == "com.apple.notificationcenterui" ||
         *bundleIdentifier == "com.apple.loginwindow" ||
         (excludedAgentBundleIdentifiers().count(*bundleIdentifier) &&
          !(coreServicesUserApplication && options.allowsCoreServicesUserApplication)))) {
        return false;
    }
    return !(options.isAgent && !options.allowsAgent) && !options.isBackgroundOnly;
}

} // namespace tarvello
