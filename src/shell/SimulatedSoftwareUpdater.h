#pragma once

#include "shell/SoftwareUpdater.h"

#include <optional>

namespace tarvello {

// An updater without a network: it asks its delegate the framework's questions about the update
// a test or the demo offers it, and counts what it was asked to do.
class SimulatedSoftwareUpdater final : public SoftwareUpdater {
public:
    explicit SimulatedSoftwareUpdater(std::weak_ptr<SoftwareUpdaterDelegate> delegate)
        : delegate_(std::move(delegate)) {}

    static SoftwareUpdaterFactory factory();

    void start() override { ++starts_; }
    // A user-initiated check shows the offered update, if any.
    void checkForUpdates() override;
    bool automaticallyChecksForUpdates() const override { return automaticChecks_; }
    void setAutomaticallyChecksForUpdates(bool enabled) override { automaticChecks_ = enabled; }

    void offerUpdate(std::optional<SoftwareUpdateItem> update) { offered_ = std::move(update); }
    // A scheduled check found the offered update: the framework shows it itself when its
    // delegate lets it, otherwise leaves it to a gentle reminder.
    void runScheduledCheck(bool immediateFocus);
    void receiveUserAttention();
    void finishUpdateSession();

    int starts() const { return starts_; }
    int userInitiatedChecks() const { return checks_; }

private:
    std::weak_ptr<SoftwareUpdaterDelegate> delegate_;
    std::optional<SoftwareUpdateItem> offered_;
    bool automaticChecks_ = true;
    int starts_ = 0;
    int checks_ = 0;
};

} // namespace tarvello
