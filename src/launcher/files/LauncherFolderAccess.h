#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarvello {

// Learning whether the protected default folders can be read: a probe lists the folder on a
// background queue, the verdict is recorded in the authorised and denied lists, and the answer
// comes back on the main queue. In demo mode nothing is probed or recorded.

using LauncherFolderAccessCompletion = std::function<void(bool)>;

// Lists the folder and opens its first 8 entries; true when the listing succeeded.
bool probeLauncherFolderAccess(const std::string& folder);
// Probes and records the verdict; returns it.
bool probeAndRecordLauncherFolderAccess(const std::string& folder);

void addLauncherAuthorizedSystemFolder(std::string_view folder);
void removeLauncherAuthorizedSystemFolder(std::string_view folder);
void addLauncherDeniedSystemFolder(std::string_view folder);
void removeLauncherDeniedSystemFolder(std::string_view folder);

// True at once outside the protected folders, false at once in demo mode; otherwise the
// verdict on the protected folder that holds the URL, on the main queue.
void requestLauncherFolderAccess(std::string_view url, LauncherFolderAccessCompletion completion);
// Probes every default folder not yet authorised: whether any could be read.
void requestLauncherPendingFoldersAccess(LauncherFolderAccessCompletion completion);
// Probes the refused folders again; a folder still unreadable is left as it is. Nothing here
// asks consent: a folder refused by its file permissions reads once they allow it.
void recheckLauncherDeniedFoldersAccess(LauncherFolderAccessCompletion completion);

// After a folder was added: probes the protected folder that holds it, then runs `followUp` on
// the main queue whatever the verdict (at once when there is nothing to probe).
void requestLauncherFolderAccessThen(std::string_view url, std::function<void()> followUp);

// The Launcher panel's follow-up; nothing happens once the controller is gone.
template <class Controller>
void requestAccessForAddedLauncherFolder(std::string_view url, std::weak_ptr<Controller> weak) {
    requestLauncherFolderAccessThen(url, [weak] {
        if (auto controller = weak.lock()) {
            controller->reloadAfterFolderChange();
        }
    });
}

// The Search tab's follow-up; nothing happens once the tab is gone.
template <class Tab>
void requestAccessForSettingsLauncherFolder(std::string_view url, std::weak_ptr<Tab> weak) {
    requestLauncherFolderAccessThen(url, [weak] {
        if (auto tab = weak.lock()) {
            tab->applyFolderChange();
        }
    });
}

// Brings the program to the front before a probe, so a consent prompt shows above it. Set once by
// the program; nothing by default.
void setLauncherFolderAccessActivation(std::function<void()> activate);

} // namespace tarvello
