#include "shell/RuntimeEnvironmentGuard.h"

#include "platform/core/Log.h"
#include "platform/core/ProcessInfo.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/UUID.h"
#include "runtime/LaunchSwitches.h"

#include <mutex>
#include <utility>
#include <vector>

namespace tarvello {

using namespace platform;

namespace {

constexpr std::string_view testRuntimeSuffix = "/Build/TestRuntime";

std::mutex& lookupMutex() {
    static std::mutex mutex;
    return mutex;
}

RealLoginHomeLookup& installedLookup() {
    static RealLoginHomeLookup lookup;
    return lookup;
}

std::optional<std::string> variable(std::string_view name) {
    return ProcessInfo::current().environmentValue(name);
}

bool pointsIntoTestRuntime(const std::string& path) {
    auto canonical = canonicalPath(path);
    return canonical.ends_with(testRuntimeSuffix) ||
           canonical.find(std::string(testRuntimeSuffix) + "/") != std::string::npos;
}

std::vector<std::string> demoRunTokenArguments() {
    std::vector<std::string> values;
    for (const auto& argument : ProcessInfo::current().arguments()) {
        std::string_view text = argument;
        if (text.starts_with(LaunchSwitches::demoRunTokenArgumentPrefix)) {
            values.emplace_back(text.substr(LaunchSwitches::demoRunTokenArgumentPrefix.size()));
        }
    }
    return values;
}

std::optional<std::string> canonicalToken(const std::string& raw) {
    auto parsed = UUID::parse(raw);
    if (!parsed || parsed->lowercaseString() != raw) {
        return std::nullopt;
    }
    return raw;
}

// On Linux the configuration and data folders hold what the user's Library holds elsewhere;
// when set they must stay inside the runtime root too.
bool keepsXDGFoldersInside(const std::string& root) {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        auto value = variable(name);
        if (value && !isPathInside(canonicalPath(*value), root)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<std::string> realLoginHome() {
    RealLoginHomeLookup lookup;
    {
        std::lock_guard lock(lookupMutex());
        lookup = installedLookup();
    }
    return lookup ? lookup() : StandardFolders::passwordDatabaseHome();
}

RealLoginHomeLookup installRealLoginHomeLookup(RealLoginHomeLookup lookup) {
    std::lock_guard lock(lookupMutex());
    return std::exchange(installedLookup(), std::move(lookup));
}

std::optional<std::string> validateRuntimeEnvironment() {
    if (isDemoModeEnabled()) {
        if (!isIsolatedDemoRuntime()) {
            return "demo mode requires a non-login isolated home and one matching canonical "
                   "UUID in the environment and argv";
        }
        return validateDemoLauncherContent();
    }
    auto home = realLoginHome();
    if (!home || home->empty()) {
        return "the real login home could not be resolved";
    }
    return validateRuntimeHome(ProcessInfo::current().environment(), *home);
}

std::optional<std::string>
validateRuntimeHome(const std::map<std::string, std::string>& environment,
                    const std::string& realLoginHome) {
    auto value = [&environment](std::string_view name) -> const std::string* {
        auto found = environment.find(std::string(name));
        return found == environment.end() ? nullptr : &found->second;
    };
    const auto* home = value("HOME");
    if (home == nullptr || canonicalPath(*home) != canonicalPath(realLoginHome)) {
        return "HOME does not match the real login home";
    }
    if (value("CFFIXED_USER_HOME") != nullptr) {
        return "CFFIXED_USER_HOME is not allowed for the normal runtime";
    }
    for (std::string_view name :
         {LaunchSwitches::demoAppearanceVariable, LaunchSwitches::demoIsolatedVariable,
          LaunchSwitches::demoMode.environmentVariable, LaunchSwitches::demoRunTokenVariable,
          LaunchSwitches::isolatedRuntimeHomeVariable}) {
        if (value(name) != nullptr) {
            return std::string(name) + " is not allowed for the normal runtime";
        }
    }
    // The XDG configuration and data folders stand in for the Library folder on Linux.
    for (std::string_view name :
         {"TMPDIR", "USER_LIBRARY_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        if (const auto* path = value(name); path != nullptr && pointsIntoTestRuntime(*path)) {
            return std::string(name) + " points into Build/TestRuntime";
        }
    }
    return std::nullopt;
}

std::optional<std::string> demoRunToken() {
    auto environmentToken = variable(LaunchSwitches::demoRunTokenVariable);
    auto argumentTokens = demoRunTokenArguments();
    if (!environmentToken || argumentTokens.size() != 1) {
        return std::nullopt;
    }
    auto fromEnvironment = canonicalToken(*environmentToken);
    auto fromArgument = canonicalToken(argumentTokens.front());
    if (!fromEnvironment || !fromArgument || *fromEnvironment != *fromArgument) {
        return std::nullopt;
    }
    return fromEnvironment;
}

bool isIsolatedDemoRuntime() {
    if (variable(LaunchSwitches::demoIsolatedVariable) != "1" || !demoRunToken()) {
        return false;
    }
    auto root = variable(LaunchSwitches::isolatedRuntimeHomeVariable);
    auto fixedHome = variable("CFFIXED_USER_HOME");
    auto home = variable("HOME");
    auto temporary = variable("TMPDIR");
    auto caches = variable("XDG_CACHE_HOME");
    if (!root || !fixedHome || !home || !temporary || !caches) {
        return false;
    }
    if (root->empty() || !root->starts_with("/")) {
        return false;
    }
    auto loginHome = realLoginHome();
    if (!loginHome || !isDirectory(*root)) {
        return false;
    }
    auto canonicalRoot = canonicalPath(*root);
    return canonicalRoot != canonicalPath(*loginHome) &&
           canonicalPath(*fixedHome) == canonicalRoot && canonicalPath(*home) == canonicalRoot &&
           canonicalPath(*temporary) == canonicalRoot + "/TemporaryItems" &&
           canonicalPath(*caches) == canonicalRoot + "/Caches" &&
           keepsXDGFoldersInside(canonicalRoot);
}

std::optional<std::string> demoLauncherContentFolder() {
    auto token = demoRunToken();
    if (!isIsolatedDemoRuntime() || !token) {
        return std::nullopt;
    }
    auto root = canonicalPath(*variable(LaunchSwitches::isolatedRuntimeHomeVariable));
    auto candidate = standardizedPath(appendingPathComponent(
        appendingPathComponent(root, demoLauncherContentFolderName), *token));
    // Neither added component may lead out of the root or be a link.
    if (!candidate.starts_with(root + "/") || resolvingSymlinksInPath(candidate) != candidate) {
        return std::nullopt;
    }
    return candidate;
}

std::optional<std::string> validateDemoLauncherContent() {
    auto folder = demoLauncherContentFolder();
    if (!folder) {
        return "demo mode requires run-scoped Launcher content inside its isolated home";
    }
    auto status = fileStatus(*folder, LinkHandling::noFollow);
    if (!status || !status->isDirectory()) {
        return "the run-scoped Launcher demo content directory is missing or unsafe";
    }
    for (auto name : demoLauncherContentFileNames) {
        if (!isSafeDemoItem(appendingPathComponent(*folder, name), *folder, false)) {
            return "the Launcher demo file " + std::string(name) + " is missing or unsafe";
        }
    }
    for (auto name : demoLauncherContentFolderNames) {
        if (!isSafeDemoItem(appendingPathComponent(*folder, name), *folder, true)) {
            return "the Launcher demo folder " + std::string(name) + " is missing or unsafe";
        }
    }
    return std::nullopt;
}

bool isSafeDemoItem(const std::string& item, const std::string& folder, bool expectsFolder) {
    auto path = standardizedPath(item);
    if (!path.starts_with(folder + "/") || resolvingSymlinksInPath(path) != path) {
        return false;
    }
    auto status = fileStatus(path, LinkHandling::noFollow);
    if (!status || status->isSymbolicLink()) {
        return false;
    }
    return expectsFolder ? status->isDirectory() : status->isRegularFile();
}

} // namespace tarvello

namespace tarvello {

bool refuseUnsafeRuntimeEnvironment() {
    auto reason = validateRuntimeEnvironment();
    if (!reason) {
        return false;
    }
    platform::Log::standardError("Refusing unsafe Tarvello runtime environment: " + *reason + ".");
    return true;
}

} // namespace tarvello
