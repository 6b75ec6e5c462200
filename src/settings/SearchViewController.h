#pragma once

#include "settings/SearchFolderRows.h"
#include "settings/SettingsPage.h"
#include "settings/SettingsPageRoot.h"
#include "settings/SettingsServices.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;
class QWidget;

namespace tarvello {

class ListEditControl;
class SegmentedControl;
class SettingsContentView;
class SettingsLabel;
class SettingsSectionBackgroundView;

// The Search tab: where the Launcher's file search looks (the default folders with their access
// state and the folders the user added) and what it skips (developer folders, hidden files and
// folder names). Every change is written through the Launcher's folder settings, then the
// Launcher is told and the tab reads itself back.
class SearchViewController final : public SettingsPage {
public:
    explicit SearchViewController(SettingsServices services);
    ~SearchViewController() override;

    SettingsContentView& view() override { return *rootView_; }
    void refresh() override { refreshControls(); }

    void refreshControls();
    void reloadFolderRows();
    void reloadExclusionNames();
    void refreshAccessState();
    void updateEditControls();
    // The one step every change ends with.
    void applySearchSettingsChange();

    // The actions.
    void changePane();
    void handleFoldersEditControl(int segment);
    void handleAccessButton();
    void addFolder();
    void handleChosenFolder(const std::string& url);
    void removeSelectedFolder();
    void toggleDeveloperFolders();
    void toggleHiddenFiles();
    void handleExclusionsEditControl(int segment);
    void addExclusionName();
    void removeSelectedExclusionName();

    const std::vector<SearchFolderRow>& folderRows() const { return folderRows_; }
    const std::vector<std::string>& exclusionNames() const { return exclusionNames_; }
    SegmentedControl& paneControl() { return *paneControl_; }
    QWidget& searchFoldersContainer() { return *searchFoldersContainer_; }
    QWidget& excludeFoldersContainer() { return *excludeFoldersContainer_; }
    QListWidget& foldersTableView() { return *foldersTableView_; }
    ListEditControl& foldersEditControl() { return *foldersEditControl_; }
    QPushButton& accessButton() { return *accessButton_; }
    SettingsLabel& accessStatusLabel() { return *accessStatusLabel_; }
    QCheckBox& developerFoldersButton() { return *developerFoldersButton_; }
    QCheckBox& hiddenFilesButton() { return *hiddenFilesButton_; }
    QListWidget& exclusionsTableView() { return *exclusionsTableView_; }
    SettingsLabel& exclusionsEmptyLabel() { return *exclusionsEmptyLabel_; }
    ListEditControl& exclusionsEditControl() { return *exclusionsEditControl_; }

private:
    // What outlives a call that answers later: it knows whether the tab still exists.
    struct Link {
        SearchViewController* tab = nullptr;
        void applyFolderChange() {
            if (tab) {
                tab->applySearchSettingsChange();
            }
        }
    };

    void buildSearchFoldersPane();
    void buildExcludeFoldersPane();
    void layoutSubviews();
    void layoutSearchFoldersPane();
    void layoutExcludeFoldersPane();
    void showPane(int index);
    void recheckDeniedFolders();
    std::optional<int> selectedRow(const QListWidget& table, std::size_t count) const;
    void refreshListAppearance();

    SettingsServices services_;
    SettingsPageRoot rootView_;
    SegmentedControl* paneControl_ = nullptr;
    QWidget* searchFoldersContainer_ = nullptr;
    SettingsSectionBackgroundView* searchFoldersSectionBackground_ = nullptr;
    SettingsLabel* foldersDescriptionLabel_ = nullptr;
    QListWidget* foldersTableView_ = nullptr;
    ListEditControl* foldersEditControl_ = nullptr;
    QPushButton* accessButton_ = nullptr;
    SettingsLabel* accessStatusLabel_ = nullptr;
    QWidget* excludeFoldersContainer_ = nullptr;
    SettingsSectionBackgroundView* exclusionOptionsSectionBackground_ = nullptr;
    SettingsSectionBackgroundView* customExclusionsSectionBackground_ = nullptr;
    QCheckBox* developerFoldersButton_ = nullptr;
    QCheckBox* hiddenFilesButton_ = nullptr;
    SettingsLabel* customExclusionsLabel_ = nullptr;
    QListWidget* exclusionsTableView_ = nullptr;
    SettingsLabel* exclusionsEmptyLabel_ = nullptr;
    ListEditControl* exclusionsEditControl_ = nullptr;
    std::vector<SearchFolderRow> folderRows_;
    std::vector<std::string> exclusionNames_;
    std::shared_ptr<Link> link_ = std::make_shared<Link>(Link{this});
};

} // namespace tarvello
