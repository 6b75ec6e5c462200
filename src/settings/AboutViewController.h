#pragma once

#include "settings/SettingsPage.h"
#include "settings/SettingsPageRoot.h"
#include "settings/SettingsServices.h"
#include "settings/SoftwareUpdateNoticesViewController.h"

#include <QIcon>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;

namespace tarvello {

class SettingsContentView;
class SettingsLabel;
class SettingsSectionBackgroundView;

// The About tab: the program's icon, name and version, the support mail, and the credits of the
// libraries it uses with a sheet of their licences and notices.
class AboutViewController final : public SettingsPage {
public:
    explicit AboutViewController(SettingsServices services);
    ~AboutViewController() override;

    SettingsContentView& view() override { return *rootView_; }
    void refresh() override;

    void openSupportEmail();
    // Only while the tab is in the shown settings window; a sheet already up stays the one.
    void showUpdateFrameworkNotices();

    QLabel& appIconView() { return *appIconView_; }
    SettingsLabel& versionLabel() { return *versionLabel_; }
    QPushButton& supportEmailButton() { return *supportEmailButton_; }
    QPushButton& noticesButton() { return *updateFrameworkNoticesButton_; }
    SoftwareUpdateNoticesViewController* noticesSheet() const {
        return updateFrameworkNoticesSheet_;
    }

private:
    void buildViews();
    void layoutSubviews();
    void closeNoticesSheet();

    SettingsServices services_;
    SettingsPageRoot rootView_;
    SettingsSectionBackgroundView* appInfoSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* thirdPartySectionBackground_ = nullptr;
    QLabel* appIconView_ = nullptr;
    SettingsLabel* appNameLabel_ = nullptr;
    SettingsLabel* versionLabel_ = nullptr;
    QPushButton* supportEmailButton_ = nullptr;
    SettingsLabel* thirdPartySectionLabel_ = nullptr;
    SettingsLabel* updateFrameworkNameLabel_ = nullptr;
    QPushButton* updateFrameworkNoticesButton_ = nullptr;
    QPointer<SoftwareUpdateNoticesViewController> updateFrameworkNoticesSheet_;
};

// The program's icon: the bundle's own picture, else the icon theme's for a program, else the
// file manager's for the bundle's folder.
QIcon loadApplicationIconImage();

} // namespace tarvello
