#include "launcher/files/LauncherFolderAccess.h"

#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/GlobalQueues.h"
#include "platform/core/Log.h"
#include "platform/fs/FileSystemAccess.h"
#include "runtime/LaunchSwitches.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace tarvello {

namespace {

using platform::Log;
using platform::QualityOfService;

constexpr std::size_t probedEntryCount = 8;
constexpr int noSuchFile = 2;

std::mutex& activationMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void()>& activation() {
    static std::function<void()> activate;
    return activate;
}

void activateApplication() {
    std::function<void()> activate;
    {
        std::lock_guard lock(activationMutex());
        activate = activation();
    }
    if (activate) {
        activate();
    }
}

void completeOnMain(LauncherFolderAccessCompletion completion, bool result) {
    platform::MainQueue::async([completion = std::move(completion), result] {
        if (completion) {
            completion(result);
        }
    });
}

std::string systemErrorText(int error) {
    return error == 0 ? "unknown error" : std::strerror(error);
}

void probeEntries(const std::vector<platform::FolderEntry>& entries) {
    auto& fileSystem = platform::FileSystemAccess::current();
    const auto count = std::min(entries.size(), probedEntryCount);
    for (std::size_t index = 0; index < count; ++index) {
        const auto& entry = entries[index];
        // What the listing's resource values would read; the answer does not matter.
        (void)fileSystem.linkStatus(entry.path);
        const int error = entry.path.empty() ? EINVAL : fileSystem.openForAccessProbe(entry.path);
        if (error != 0 && error != noSuchFile) {
            Log::line("Launcher folder item access probe failed for " + entry.path + ": " +
                      systemErrorText(error));
        }
    }
}

void updateFolderKey(std::string_view key, std::string_view folder, bool insert) {
    std::lock_guard lock(launcherFolderSettingsMutex());
    updateLauncherFolderSet(key, folder, insert, true);
}

void recordVerdict(const std::string& folder, bool readable) {
    // One lock for both lists, so another probe never sees the folder in both or in neither.
    std::lock_guard lock(launcherFolderSettingsMutex());
    updateLauncherFolderSet(LauncherFolderKeys::authorizedSystemFolderPaths, folder, readable,
                            true);
    updateLauncherFolderSet(LauncherFolderKeys::deniedSystemFolderPaths, folder, !readable, true);
}

} // namespace

bool probeLauncherFolderAccess(const std::string& folder) {
    auto listing = platform::FileSystemAccess::current().listFolder(folder);
    if (listing.error == noSuchFile || listing.error == ENOTDIR) {
        // Nothing asks consent here, so a folder that is not there withholds nothing: it is
        // read once it is made, and the user is not sent to a setting that does not exist.
        Log::line("Launcher folder access probe found no folder at " + folder);
        return true;
    }
    if (!listing.succeeded()) {
        Log::line("Launcher folder access probe failed for " + folder + ": " +
                  systemErrorText(listing.error));
        return false;
    }
    probeEntries(listing.entries);
    Log::line("Launcher folder access probe succeeded for " + folder);
    return true;
}

bool probeAndRecordLauncherFolderAccess(const std::string& folder) {
    const bool readable = probeLauncherFolderAccess(folder);
    recordVerdict(folder, readable);
    return readable;
}

void addLauncherAuthorizedSystemFolder(std::string_view folder) {
    updateFolderKey(LauncherFolderKeys::authorizedSystemFolderPaths, folder, true);
}

void removeLauncherAuthorizedSystemFolder(std::string_view folder) {
    updateFolderKey(LauncherFolderKeys::authorizedSystemFolderPaths, folder, false);
}

void addLauncherDeniedSystemFolder(std::string_view folder) {
    updateFolderKey(LauncherFolderKeys::deniedSystemFolderPaths, folder, true);
}

void removeLauncherDeniedSystemFolder(std::string_view folder) {
    updateFolderKey(LauncherFolderKeys::deniedSystemFolderPaths, folder, false);
}

void requestLauncherFolderAccess(std::string_view url, LauncherFolderAccessCompletion completion) {
    if (isDemoModeEnabled()) {
        completion(false);
        return;
    }
    auto folder = protectedLauncherFolderContainingURL(url);
    if (!folder) {
        completion(true);
        return;
    }
    activateApplication();
    platform::globalQueue(QualityOfService::utility)
        .async([folder = std::move(*folder), completion = std::move(completion)]() mutable {
            completeOnMain(std::move(completion), probeAndRecordLauncherFolderAccess(folder));
        });
}

void requestLauncherPendingFoldersAccess(LauncherFolderAccessCompletion completion) {
    if (isDemoModeEnabled()) {
        completeOnMain(std::move(completion), false);
        return;
    }
    auto pending = launcherUnauthorizedDefaultFolderURLs();
    if (pending.empty()) {
        completeOnMain(std::move(completion), false);
        return;
    }
    activateApplication();
    platform::globalQueue(QualityOfService::userInitiated)
        .async([pending = std::move(pending), completion = std::move(completion)]() mutable {
            bool anyReadable = false;
            for (const auto& folder : pending) {
                anyReadable = probeAndRecordLauncherFolderAccess(folder) || anyReadable;
            }
            completeOnMain(std::move(completion), anyReadable);
        });
}

void recheckLauncherDeniedFoldersAccess(LauncherFolderAccessCompletion completion) {
    if (isDemoModeEnabled()) {
        completeOnMain(std::move(completion), false);
        return;
    }
    auto denied = readLauncherDeniedSystemFolderURLs();
    if (denied.empty()) {
        completeOnMain(std::move(completion), false);
        return;
    }
    platform::globalQueue(QualityOfService::userInitiated)
        .async([denied = std::move(denied), completion = std::move(completion)]() mutable {
            bool anyReadable = false;
            for (const auto& folder : denied) {
                if (probeLauncherFolderAccess(folder)) {
                    recordVerdict(folder, true);
                    anyReadable = true;
                }
            }
            completeOnMain(std::move(completion), anyReadable);
        });
}

void requestLauncherFolderAccessThen(std::string_view url, std::function<void()> followUp) {
    auto folder = isDemoModeEnabled() ? std::nullopt : protectedLauncherFolderContainingURL(url);
    if (!folder) {
        followUp();
        return;
    }
    activateApplication();
    platform::globalQueue(QualityOfService::utility)
        .async([folder = std::move(*folder), followUp = std::move(followUp)]() mutable {
            probeAndRecordLauncherFolderAccess(folder);
            platform::MainQueue::async(std::move(followUp));
        });
}

void setLauncherFolderAccessActivation(std::function<void()> activate) {
    std::lock_guard lock(activationMutex());
    activation() = std::move(activate);
}

} // namespace tarvello
