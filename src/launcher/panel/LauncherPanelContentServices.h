#pragma once

#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherRecentItem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvello {

// What the Launcher's content model asks of the world: the file search, the application index
// and the demo switch. Tests replace it with a recording double.
class LauncherPanelContentServices {
public:
    using FileResults = std::vector<LauncherRecentItem>;
    using FileDelivery = std::function<void(FileResults)>;

    virtual ~LauncherPanelContentServices() = default;

    // Starts a file search for the trimmed text; true when content results will follow the name
    // results. Both deliveries arrive on the main queue; only the latest search delivers.
    virtual bool searchFiles(const std::string& text, FileDelivery onNameResults,
                             FileDelivery onContentResults) = 0;
    virtual void cancelFileSearch() = 0;
    virtual void refreshApplicationIndex(LauncherApplicationIndex::Completion completion) = 0;
    virtual void cancelApplicationIndexCompletions() = 0;
    virtual bool isDemoMode() const = 0;
    virtual void beep() {}

    // The workspace's flag that the Launcher's letters are shown; every change is followed by a
    // re-evaluation of the keyboard's automatic entry.
    virtual bool areLauncherBadgesVisible() const { return false; }
    virtual void setLauncherBadgesVisible(bool) {}
    virtual void reevaluateAutomaticEntry() {}

    // The program's: a file search of its own, the shared application index, the launch switch.
    static std::shared_ptr<LauncherPanelContentServices> standard();
};

} // namespace tarvello
