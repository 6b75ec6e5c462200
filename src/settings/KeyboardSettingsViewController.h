#pragma once

#include "foundation/TarvelloHintModeExcludedApplication.h"
#include "settings/KeyboardShortcutRules.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsPageRoot.h"
#include "settings/SettingsServices.h"

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QToolButton;
class QWidget;

namespace tarvello {

class KeyRecorderButton;
class SettingsContentView;
class SettingsLabel;
class SettingsSectionBackgroundView;

// The Keyboard tab: the badge and Launcher trigger modifiers, the two item-navigation keys, the
// experimental hints and automatic scroll entry, and the applications in which all of this
// stays out of the way. The key router reads the triggers and keys from the store on every
// event, so writing them is all a change needs.
class KeyboardSettingsViewController final : public SettingsPage {
public:
    static constexpr int popupWidth = 210;
    static constexpr int recorderWidth = 84;
    static constexpr int exclusionRowHeight = 36;

    explicit KeyboardSettingsViewController(SettingsServices services);
    ~KeyboardSettingsViewController() override;

    SettingsContentView& view() override { return *rootView_; }
    void refresh() override { refreshControls(); }

    void refreshControls();
    void refreshShortcutControls();
    void
    reloadExcludedApplications(const std::optional<TarvelloHintModeExcludedApplication>& preferred);

    // The actions.
    void changeTrigger(KeyboardTrigger trigger);
    void recordItemNavigationKey(ItemNavigationSide side, std::uint16_t keyCode,
                                 const std::string& displayName);
    void toggleHintMode();
    void toggleAutomaticScrollEntry();
    void showExcludedApplicationMenu();
    void chooseExcludedApplicationFromPanel();
    void addExcludedApplication(const TarvelloHintModeExcludedApplication& entry);
    void removeExcludedApplication();

    const std::vector<TarvelloHintModeExcludedApplication>& excludedApplications() const {
        return excludedApplications_;
    }
    QComboBox& triggerPopup(KeyboardTrigger trigger) {
        return trigger == KeyboardTrigger::badge ? *badgeTriggerModifierPopup_
                                                 : *launcherTriggerModifierPopup_;
    }
    KeyRecorderButton& itemNavigationButton(ItemNavigationSide side) {
        return side == ItemNavigationSide::left ? *itemNavigationLeftButton_
                                                : *itemNavigationRightButton_;
    }
    QCheckBox& hintModeEnabledButton() { return *hintModeEnabledButton_; }
    QCheckBox& automaticScrollEntryEnabledButton() { return *automaticScrollEntryEnabledButton_; }
    QListWidget& excludedApplicationsTable() { return *excludedApplicationsTable_; }
    QToolButton& addExcludedApplicationButton() { return *addExcludedApplicationButton_; }
    QToolButton& removeExcludedApplicationButton() { return *removeExcludedApplicationButton_; }

private:
    struct Link {
        KeyboardSettingsViewController* tab = nullptr;
    };

    void buildViews();
    void buildExclusionViews();
    void connectActions();
    void layoutSubviews();
    void populatePopup(QComboBox& popup, const ModifierPopupContent& content);
    std::optional<int> selectedExclusionRow() const;
    void endLayersAfterExclusionChange();
    void refreshFooterAppearance();

    SettingsServices services_;
    SettingsPageRoot rootView_;
    SettingsSectionBackgroundView* triggerSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* itemNavigationSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* keyboardNavigationSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* excludedApplicationsSectionBackground_ = nullptr;
    SettingsLabel* badgeTriggerModifierLabel_ = nullptr;
    QComboBox* badgeTriggerModifierPopup_ = nullptr;
    SettingsLabel* launcherTriggerModifierLabel_ = nullptr;
    QComboBox* launcherTriggerModifierPopup_ = nullptr;
    SettingsLabel* itemNavigationShortcutLabel_ = nullptr;
    SettingsLabel* itemNavigationLeftLabel_ = nullptr;
    SettingsLabel* itemNavigationRightLabel_ = nullptr;
    KeyRecorderButton* itemNavigationLeftButton_ = nullptr;
    KeyRecorderButton* itemNavigationRightButton_ = nullptr;
    SettingsLabel* itemNavigationHintLabel_ = nullptr;
    SettingsLabel* keyboardNavigationLabel_ = nullptr;
    QCheckBox* hintModeEnabledButton_ = nullptr;
    QCheckBox* automaticScrollEntryEnabledButton_ = nullptr;
    SettingsLabel* excludedApplicationsLabel_ = nullptr;
    SettingsLabel* excludedApplicationsHintLabel_ = nullptr;
    QListWidget* excludedApplicationsTable_ = nullptr;
    QWidget* excludedApplicationsFooterSeparator_ = nullptr;
    QToolButton* addExcludedApplicationButton_ = nullptr;
    QToolButton* removeExcludedApplicationButton_ = nullptr;
    std::vector<TarvelloHintModeExcludedApplication> excludedApplications_;
    std::shared_ptr<Link> link_ = std::make_shared<Link>(Link{this});
};

} // namespace tarvello
