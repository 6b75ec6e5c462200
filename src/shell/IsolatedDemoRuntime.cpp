#include "shell/IsolatedDemoRuntime.h"

#include "platform/fs/FileOperations.h"
#include "platform/fs/Paths.h"
#include "platform/text/UUID.h"
#include "runtime/LaunchSwitches.h"
#include "shell/RuntimeEnvironmentGuard.h"

#include <filesystem>

namespace tarvello {

using namespace platform;

namespace {

constexpr mode_t privateFolderMode = 0700;

bool makeFolder(const std::string& path) {
    return createFolder(path, privateFolderMode);
}

bool fillRuntime(const IsolatedDemoRuntime& runtime, const DemoImageWriter& writeImage) {
    auto content = runtime.launcherContentFolder();
    if (!makeFolder(runtime.root + "/TemporaryItems") || !makeFolder(runtime.root + "/Caches") ||
        !makeFolder(runtime.root + "/" + std::string(demoLauncherContentFolderName)) ||
        !makeFolder(content)) {
        return false;
    }
    for (auto name : demoLauncherContentFileNames) {
        if (!writeImage(appendingPathComponent(content, name), name)) {
            return false;
        }
    }
    for (auto name : demoLauncherContentFolderNames) {
        if (!makeFolder(appendingPathComponent(content, name))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string IsolatedDemoRuntime::launcherContentFolder() const {
    return root + "/" + std::string(demoLauncherContentFolderName) + "/" + token;
}

std::map<std::string, std::string> IsolatedDemoRuntime::environment() const {
    return {
        {std::string(LaunchSwitches::demoIsolatedVariable), "1"},
        {std::string(LaunchSwitches::isolatedRuntimeHomeVariable), root},
        {"CFFIXED_USER_HOME", root},
        {"HOME", root},
        {"TMPDIR", root + "/TemporaryItems"},
        {"XDG_CACHE_HOME", root + "/Caches"},
        {std::string(LaunchSwitches::demoRunTokenVariable), token},
    };
}

std::vector<std::string> IsolatedDemoRuntime::arguments() const {
    return {std::string(LaunchSwitches::demoMode.argument),
            std::string(LaunchSwitches::demoRunTokenArgumentPrefix) + token};
}

std::optional<IsolatedDemoRuntime> prepareIsolatedDemoRuntime(const std::string& temporaryFolder,
                                                              const DemoImageWriter& writeImage) {
    auto root = createUniqueFolder(canonicalPath(temporaryFolder) + "/tarvello-demo-");
    if (!root) {
        return std::nullopt;
    }
    IsolatedDemoRuntime runtime{*root, UUID::random().lowercaseString()};
    if (!fillRuntime(runtime, writeImage)) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime.root, ignored);
        return std::nullopt;
    }
    return runtime;
}

} // namespace tarvello
