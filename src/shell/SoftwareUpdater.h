#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tarvello {

// One update the framework found.
struct SoftwareUpdateItem {
    std::string displayVersionString;
};

enum class SoftwareUpdateCheck { userInitiated, scheduled };

// The framework's questions, answered by the program.
class SoftwareUpdaterDelegate {
public:
    virtual ~SoftwareUpdaterDelegate() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    virtual bool
    standardUserDriverShouldHandleShowingScheduledUpdate(const SoftwareUpdateItem& update,
                                                         bool immediateFocus) const = 0;
    virtual void standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate,
                                                           const SoftwareUpdateItem& update,
                                                           SoftwareUpdateCheck check) = 0;
    virtual void standardUserDriverDidReceiveUserAttention(const SoftwareUpdateItem& update) = 0;
    virtual void standardUserDriverWillFinishUpdateSession() = 0;
};

// The software-update framework's updater: it reads the feed, checks signatures, schedules its
// own checks and shows its own windows.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;
    // Begins the framework's own schedule, without an immediate check.
    virtual void start() = 0;
    virtual void checkForUpdates() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool enabled) = 0;
};

// Makes the updater, not started, with its delegate.
using SoftwareUpdaterFactory =
    std::function<std::shared_ptr<SoftwareUpdater>(std::weak_ptr<SoftwareUpdaterDelegate>)>;

} // namespace tarvello
