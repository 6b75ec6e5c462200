#include "shell/SoftwareUpdateController.h"

#include "diagnostics/PinnedSessionConfiguration.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/fs/URL.h"
#include "runtime/MainBundle.h"
#include "shell/SimulatedSoftwareUpdater.h"

namespace tarvello {

SoftwareUpdateController::Dependencies
SoftwareUpdateController::Dependencies::standard(ShellServices services) {
    return {SimulatedSoftwareUpdater::factory(), std::move(services.alerts),
            std::move(services.settingsWindow),
            [] { tarvello::installPinnedSessionConfiguration(); },
            [](std::string_view key) { return infoPlistString(key); }};
}

std::shared_ptr<SoftwareUpdateController>
SoftwareUpdateController::make(Dependencies dependencies) {
    return std::make_shared<SoftwareUpdateController>(Passkey{}, std::move(dependencies));
}

SoftwareUpdateController& SoftwareUpdateController::shared() {
    return serviceSlot().get();
}

platform::ServiceSlot<SoftwareUpdateController>& SoftwareUpdateController::serviceSlot() {
    static platform::ServiceSlot<SoftwareUpdateController> instance([] {
        return SoftwareUpdateController::make(
            SoftwareUpdateController::Dependencies::standard(ShellServices::inactive()));
    });
    return instance;
}

SoftwareUpdateController::SoftwareUpdateController(Passkey, Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

std::vector<SoftwareUpdateController::ConfigurationIssue>
SoftwareUpdateController::configurationIssues() const {
    std::vector<ConfigurationIssue> issues;
    auto feed = dependencies_.infoValue(feedURLKey);
    if (!feed || !platform::URL::parse(*feed)) {
        issues.push_back(ConfigurationIssue::feedURL);
    }
    if (!dependencies_.infoValue(publicKeyKey)) {
        issues.push_back(ConfigurationIssue::publicKey);
    }
    return issues;
}

std::string SoftwareUpdateController::configurationAlertInformativeText(
    const std::vector<ConfigurationIssue>& issues) {
    std::string names;
    for (auto issue : issues) {
        if (!names.empty()) {
            names += " and ";
        }
        names += issue == ConfigurationIssue::feedURL ? feedURLBuildSetting : publicKeyBuildSetting;
    }
    return "Set " + names +
           ". Add them to the application target's build settings and rebuild to enable updates.";
}

SoftwareUpdater& SoftwareUpdateController::updater() {
    if (!updaterController_) {
        updaterController_ = dependencies_.makeUpdater(weak_from_this());
    }
    return *updaterController_;
}

void SoftwareUpdateController::startUpdater() {
    if (hasStartedUpdater_) {
        return;
    }
    dependencies_.installPinnedSessionConfiguration();
    updater().start();
    hasStartedUpdater_ = true;
}

void SoftwareUpdateController::startIfConfigured() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (configurationIssues().empty()) {
        startUpdater();
    }
}

void SoftwareUpdateController::checkForUpdatesNow() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto issues = configurationIssues();
    if (!issues.empty()) {
        dependencies_.alerts->present(Alert{Alert::Style::warning,
                                            notConfiguredMessage,
                                            configurationAlertInformativeText(issues),
                                            {"OK"}},
                                      AlertPresenter::Presentation::modal);
        return;
    }
    startUpdater();
    // Installs only once per process; repeated so a check never goes out unpinned.
    dependencies_.installPinnedSessionConfiguration();
    setPendingVersion(std::nullopt);
    updater().checkForUpdates();
}

void SoftwareUpdateController::setAutomaticallyChecksForUpdates(bool enabled) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!configurationIssues().empty()) {
        return;
    }
    updater().setAutomaticallyChecksForUpdates(enabled);
    if (!enabled) {
        setPendingVersion(std::nullopt);
    }
}

bool SoftwareUpdateController::automaticChecksEnabled() {
    return configurationIssues().empty() && updater().automaticallyChecksForUpdates();
}

bool SoftwareUpdateController::standardUserDriverShouldHandleShowingScheduledUpdate(
    const SoftwareUpdateItem&, bool immediateFocus) const {
    return immediateFocus;
}

void SoftwareUpdateController::standardUserDriverWillHandleShowingUpdate(
    bool handleShowingUpdate, const SoftwareUpdateItem& update, SoftwareUpdateCheck check) {
    if (handleShowingUpdate || check == SoftwareUpdateCheck::userInitiated) {
        setPendingVersion(std::nullopt);
        return;
    }
    setPendingVersion(update.displayVersionString);
}

void SoftwareUpdateController::standardUserDriverDidReceiveUserAttention(
    const SoftwareUpdateItem&) {
    setPendingVersion(std::nullopt);
}

void SoftwareUpdateController::standardUserDriverWillFinishUpdateSession() {
    setPendingVersion(std::nullopt);
}

void SoftwareUpdateController::setPendingVersion(std::optional<std::string> version) {
    if (pendingScheduledUpdateVersion_ == version) {
        return;
    }
    pendingScheduledUpdateVersion_ = std::move(version);
    // Never inline from a framework callback.
    platform::MainQueue::async(
        [settingsWindow = dependencies_.settingsWindow] { settingsWindow->refreshContent(); });
}

} // namespace tarvello
