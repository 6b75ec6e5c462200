#pragma once

#include "foundation/TarvelloSettingsApplications.h"
#include "foundation/TarvelloSettingsSnapshot.h"
#include "platform/core/WorkItem.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsPageRoot.h"
#include "settings/SettingsServices.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;
class QWidget;

namespace tarvello {

class SegmentedControl;
class SettingsContentView;
class SettingsLabel;
class SettingsSectionBackgroundView;
class SettingsSlider;

// The General tab: run mode, launch at login, the Accessibility permission and the appearance;
// the default terminal and editor; the system Dock's edge, hiding and timing; clearing,
// exporting and importing the user's data; Restart and Quit. It keeps no copy of a setting:
// every action writes, tells the program what must change at once, then reads its controls
// back from the store.
class GeneralViewController final : public SettingsPage {
public:
    static constexpr double dockTimingCommitDelay = 0.6;

    explicit GeneralViewController(SettingsServices services);
    ~GeneralViewController() override;

    SettingsContentView& view() override { return *rootView_; }
    // The six refreshes in order.
    void refresh() override;
    bool isDockAdvancedExpanded() const override { return isDockAdvancedExpanded_; }

    void refreshRunModeControl();
    void refreshLaunchAtLoginButton();
    void refreshAccessibilityPermissionStatus();
    void refreshAppearanceControl();
    void refreshDefaultApplicationPopups();
    void refreshDockSection();

    // The actions of the controls; the sender's state is read from the control.
    void changeRunMode();
    void toggleLaunchAtLogin();
    void openAccessibilitySettings();
    void changeAppearanceMode();
    void changeDefaultTerminalApplication();
    void changeDefaultEditorApplication();
    void clearLauncherLearningData();
    void exportUserData();
    void importUserData();
    void restartApplication();
    void quitApplication();
    void changeDockPosition();
    void toggleDockAutoHide();
    void toggleDockAdvanced();
    void changeDockRevealDelay();
    void changeDockAnimation();
    void resetDockTiming();

    void exportUserArchive(const std::optional<std::string>& destination);
    void importUserArchive(const std::optional<std::string>& source);
    bool hasPendingDockTimingCommit() const { return pendingDockTimingCommit_ != nullptr; }

    SegmentedControl& runModeControl() { return *runModeControl_; }
    SettingsLabel& dockLauncherSetupHintLabel() { return *dockLauncherSetupHintLabel_; }
    SettingsLabel& launcherWithoutDockHintLabel() { return *launcherWithoutDockHintLabel_; }
    QCheckBox& launchAtLoginButton() { return *launchAtLoginButton_; }
    QPushButton& accessibilityPermissionButton() { return *accessibilityPermissionButton_; }
    QComboBox& appearanceModePopup() { return *appearanceModePopup_; }
    QComboBox& defaultTerminalPopup() { return *defaultTerminalPopup_; }
    QComboBox& defaultEditorPopup() { return *defaultEditorPopup_; }
    SegmentedControl& dockPositionControl() { return *dockPositionControl_; }
    QCheckBox& dockAutoHideButton() { return *dockAutoHideButton_; }
    QToolButton& dockAdvancedDisclosureButton() { return *dockAdvancedDisclosureButton_; }
    SettingsSlider& dockRevealDelaySlider() { return *dockRevealDelaySlider_; }
    SettingsSlider& dockAnimationSlider() { return *dockAnimationSlider_; }
    SettingsLabel& dockRevealDelayLabel() { return *dockRevealDelayLabel_; }
    SettingsLabel& dockAnimationLabel() { return *dockAnimationLabel_; }
    SettingsLabel& dockRevealDelayValueLabel() { return *dockRevealDelayValueLabel_; }
    SettingsLabel& dockAnimationValueLabel() { return *dockAnimationValueLabel_; }
    QPushButton& dockResetTimingButton() { return *dockResetTimingButton_; }
    SettingsLabel& dockTimingNoteLabel() { return *dockTimingNoteLabel_; }
    SettingsSectionBackgroundView& dockSectionBackground() { return *dockSectionBackground_; }
    SettingsSectionBackgroundView& userDataSectionBackground() {
        return *userDataSectionBackground_;
    }
    QPushButton& clearLauncherLearningButton() { return *clearLauncherLearningButton_; }
    QPushButton& exportDataButton() { return *exportDataButton_; }
    QPushButton& importDataButton() { return *importDataButton_; }
    QPushButton& restartButton() { return *restartButton_; }
    QPushButton& quitButton() { return *quitButton_; }

private:
    void buildViews();
    void buildDockViews();
    void connectActions();
    void layoutSubviews();
    int layoutDockCard(int top);
    std::vector<QWidget*> dockAdvancedViews() const;
    std::vector<QWidget*> dockCardViews() const;

    void populateApplicationPopup(
        QComboBox& popup,
        const std::vector<TarvelloSettings::PreferredApplicationCandidate>& candidates,
        std::string_view settingsKey);
    void changeDefaultApplication(QComboBox& popup, std::string_view settingsKey,
                                  std::string_view panelTitle);
    void deliverChosenApplication(const std::optional<std::string>& path,
                                  std::string_view settingsKey);

    void updateDockTimingValueLabels();
    void scheduleDockTimingCommit();
    void commitDockTiming();
    void performGuardedDockMutation(const std::function<void()>& mutation);

    void presentUserDataFailureAlert(const std::string& title, const std::string& message);
    void presentImportLeftUnchangedAlert(const std::vector<TarvelloSettingLeftUnchanged>& left,
                                         const std::vector<TarvelloSettingLeftUnchanged>& leftOut);

    SettingsServices services_;
    SettingsPageRoot rootView_;
    SettingsSectionBackgroundView* primarySectionBackground_ = nullptr;
    SettingsSectionBackgroundView* defaultApplicationsSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* userDataSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* dockSectionBackground_ = nullptr;
    SettingsLabel* runModeLabel_ = nullptr;
    SegmentedControl* runModeControl_ = nullptr;
    SettingsLabel* launcherWithoutDockHintLabel_ = nullptr; // Dock Launcher Only without a Dock
    QCheckBox* launchAtLoginButton_ = nullptr;
    SettingsLabel* accessibilityPermissionLabel_ = nullptr;
    QPushButton* accessibilityPermissionButton_ = nullptr;
    SettingsLabel* appearanceModeLabel_ = nullptr;
    QComboBox* appearanceModePopup_ = nullptr;
    SettingsLabel* defaultTerminalLabel_ = nullptr;
    QComboBox* defaultTerminalPopup_ = nullptr;
    SettingsLabel* defaultEditorLabel_ = nullptr;
    QComboBox* defaultEditorPopup_ = nullptr;
    SettingsLabel* userDataSectionLabel_ = nullptr;
    QPushButton* clearLauncherLearningButton_ = nullptr;
    QPushButton* exportDataButton_ = nullptr;
    QPushButton* importDataButton_ = nullptr;
    QPushButton* restartButton_ = nullptr;
    QPushButton* quitButton_ = nullptr;
    SettingsLabel* dockSectionLabel_ = nullptr;
    SettingsLabel* dockLauncherSetupHintLabel_ = nullptr;
    SettingsLabel* dockPositionLabel_ = nullptr;
    SegmentedControl* dockPositionControl_ = nullptr;
    QCheckBox* dockAutoHideButton_ = nullptr;
    QToolButton* dockAdvancedDisclosureButton_ = nullptr;
    SettingsLabel* dockAdvancedLabel_ = nullptr;
    SettingsLabel* dockRevealDelayLabel_ = nullptr;
    SettingsSlider* dockRevealDelaySlider_ = nullptr;
    SettingsLabel* dockRevealDelayValueLabel_ = nullptr;
    SettingsLabel* dockAnimationLabel_ = nullptr;
    SettingsSlider* dockAnimationSlider_ = nullptr;
    SettingsLabel* dockAnimationValueLabel_ = nullptr;
    QPushButton* dockResetTimingButton_ = nullptr;
    SettingsLabel* dockTimingNoteLabel_ = nullptr;
    bool isDockAdvancedExpanded_ = false;
    platform::WorkItemPtr pendingDockTimingCommit_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tarvello
