#pragma once

#include "platform/core/ServiceSlot.h"
#include "shell/ShellServices.h"
#include "shell/SoftwareUpdater.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The program's layer around the update framework: starts it once on a build that carries an
// update feed and signing key, runs the settings window's checks, and keeps a scheduled update
// that was left to a gentle reminder visible in the settings window. Main thread only.
class SoftwareUpdateController final
    : public SoftwareUpdaterDelegate,
      public std::enable_shared_from_this<SoftwareUpdateController> {
    struct Passkey {};

public:
    enum class ConfigurationIssue { feedURL, publicKey };

    static constexpr const char* feedURLKey = "TarvelloUpdateFeedURL";
    static constexpr const char* publicKeyKey = "TarvelloUpdatePublicEDKey";
    static constexpr const char* feedURLBuildSetting = "TARVELLO_UPDATE_FEED_URL";
    static constexpr const char* publicKeyBuildSetting = "TARVELLO_UPDATE_PUBLIC_ED_KEY";
    static constexpr const char* notConfiguredMessage = "Updates aren't configured for this build";

    struct Dependencies {
        SoftwareUpdaterFactory makeUpdater;
        std::shared_ptr<AlertPresenter> alerts;
        std::shared_ptr<SettingsWindowControl> settingsWindow;
        std::function<void()> installPinnedSessionConfiguration;
        // A cleaned Info.plist text, none when missing or an unexpanded placeholder.
        std::function<std::optional<std::string>(std::string_view key)> infoValue;

        // The simulated updater, the process's pinned transport and main bundle.
        static Dependencies standard(ShellServices services);
    };

    static std::shared_ptr<SoftwareUpdateController> make(Dependencies dependencies);
    static SoftwareUpdateController& shared();
    static platform::ServiceSlot<SoftwareUpdateController>& serviceSlot();

    SoftwareUpdateController(Passkey, Dependencies dependencies);

    std::vector<ConfigurationIssue> configurationIssues() const;
    // The configuration alert's explanation for these issues.
    static std::string
    configurationAlertInformativeText(const std::vector<ConfigurationIssue>& issues);

    void startIfConfigured();
    void checkForUpdatesNow();
    void setAutomaticallyChecksForUpdates(bool enabled);
    bool automaticChecksEnabled();

    bool hasStartedUpdater() const { return hasStartedUpdater_; }
    const std::optional<std::string>& pendingScheduledUpdateVersion() const {
        return pendingScheduledUpdateVersion_;
    }
    // Null until first needed.
    SoftwareUpdater* updaterController() const { return updaterController_.get(); }

    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool standardUserDriverShouldHandleShowingScheduledUpdate(const SoftwareUpdateItem& update,
                                                              bool immediateFocus) const override;
    void standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate,
                                                   const SoftwareUpdateItem& update,
                                                   SoftwareUpdateCheck check) override;
    void standardUserDriverDidReceiveUserAttention(const SoftwareUpdateItem& update) override;
    void standardUserDriverWillFinishUpdateSession() override;

private:
    SoftwareUpdater& updater();
    void startUpdater();
    void setPendingVersion(std::optional<std::string> version);

    Dependencies dependencies_;
    std::shared_ptr<SoftwareUpdater> updaterController_;
    bool hasStartedUpdater_ = false;
    std::optional<std::string> pendingScheduledUpdateVersion_;
};

} // namespace tarvello
