#pragma once

#include "foundation/TarvelloRunMode.h"
#include "settings/SettingsPageRoot.h"
#include "settings/SettingsServices.h"

#include <functional>
#include <optional>

class QPushButton;
class QWidget;

namespace tarvello {

class SegmentedControl;
class SettingsContentView;
class SettingsLabel;
class SettingsSectionBackgroundView;

// The first-run page: the run mode and the Accessibility permission, then Start. It keeps no
// state of its own beyond the shown choice: the choice and the finish go out through two
// callbacks. It refreshes on every activation of the program, so a permission granted
// elsewhere shows at once.
class InitialSetupViewController final {
public:
    explicit InitialSetupViewController(SettingsServices services);
    ~InitialSetupViewController();
    InitialSetupViewController(const InitialSetupViewController&) = delete;
    InitialSetupViewController& operator=(const InitialSetupViewController&) = delete;

    // The user picked a mode.
    std::function<void(TarvelloRunMode)> onSelectedRunModeChange;
    // The user finished with a mode and trust.
    std::function<void(TarvelloRunMode)> onFinishRequested;

    SettingsContentView& view() { return *rootView_; }
    std::optional<TarvelloRunMode> selectedRunMode() const { return selectedRunMode_; }
    // From outside: never calls `onSelectedRunModeChange`.
    void setSelectedRunMode(std::optional<TarvelloRunMode> mode);
    void refresh();

    // The actions of the page's controls.
    void changeRunMode();
    void showAppInFinder();
    void grantAccessibilityAccess();
    void quitApplication();
    void finishSetup();

    SegmentedControl& runModeControl() { return *runModeControl_; }
    SettingsLabel& modeDescriptionLabel() { return *modeDescriptionLabel_; }
    QWidget& dockSetupRow() { return *dockSetupRow_; }
    SettingsLabel& accessibilityStatusLabel() { return *accessibilityStatusLabel_; }
    QPushButton& grantAccessButton() { return *grantAccessButton_; }
    SettingsLabel& accessibilityServiceLabel() { return *accessibilityServiceLabel_; }
    QPushButton& startButton() { return *startButton_; }
    QPushButton& quitButton() { return *quitButton_; }
    QPushButton& showAppInFinderButton() { return *showAppInFinderButton_; }

private:
    void buildViews();
    void layoutSubviews();
    void updateRunModeControls();
    void updateAccessibilityRow();
    void applyStartButtonRule();

    SettingsServices services_;
    std::optional<TarvelloRunMode> selectedRunMode_;
    SettingsPageRoot rootView_;
    SettingsSectionBackgroundView* modeSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* permissionSectionBackground_ = nullptr;
    SettingsLabel* welcomeTitleLabel_ = nullptr;
    SettingsLabel* welcomeDescriptionLabel_ = nullptr;
    SettingsLabel* modeTitleLabel_ = nullptr;
    SegmentedControl* runModeControl_ = nullptr;
    SettingsLabel* modeDescriptionLabel_ = nullptr;
    QWidget* dockSetupRow_ = nullptr;
    SettingsLabel* dockSetupLabel_ = nullptr;
    QPushButton* showAppInFinderButton_ = nullptr;
    SettingsLabel* permissionTitleLabel_ = nullptr;
    SettingsLabel* accessibilityLabel_ = nullptr;
    SettingsLabel* accessibilityStatusLabel_ = nullptr;
    QPushButton* grantAccessButton_ = nullptr;
    // Why trust cannot come, or what became of a press of Grant Access.
    SettingsLabel* accessibilityServiceLabel_ = nullptr;
    bool grantRequested_ = false;
    SettingsLabel* optionalPermissionsLabel_ = nullptr;
    QPushButton* quitButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
};

} // namespace tarvello
