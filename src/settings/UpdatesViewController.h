#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsPageRoot.h"

#include <memory>

class QCheckBox;
class QPushButton;

namespace tarvello {

class SettingsContentView;
class SettingsLabel;
class SettingsSectionBackgroundView;

// The Updates tab: whether the updater checks by itself, a check now, and the opt-in to share
// diagnostics. It keeps no state: every refresh reads the updater and the stored opt-in.
class UpdatesViewController final : public SettingsPage {
public:
    UpdatesViewController();
    ~UpdatesViewController() override;

    SettingsContentView& view() override { return *rootView_; }
    void refresh() override;
    void refreshUpdateControls();

    // The actions; each reads its sender's state.
    void toggleAutomaticUpdates();
    void checkForUpdates();
    void toggleDiagnosticsReporting();

    QCheckBox& automaticUpdatesCheckbox() { return *automaticUpdatesCheckbox_; }
    QPushButton& checkForUpdatesButton() { return *checkForUpdatesButton_; }
    QCheckBox& diagnosticsReportingCheckbox() { return *diagnosticsReportingCheckbox_; }

private:
    void buildViews();
    void layoutSubviews();

    SettingsPageRoot rootView_;
    SettingsSectionBackgroundView* updatesSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* diagnosticsSectionBackground_ = nullptr;
    SettingsLabel* updatesSectionLabel_ = nullptr;
    QCheckBox* automaticUpdatesCheckbox_ = nullptr;
    QPushButton* checkForUpdatesButton_ = nullptr;
    SettingsLabel* diagnosticsSectionLabel_ = nullptr;
    QCheckBox* diagnosticsReportingCheckbox_ = nullptr;
};

} // namespace tarvello
