#include "settings/SearchViewController.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "launcher/files/LauncherUserFolders.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/fs/StandardFolders.h"
#include "settings/ListEditControl.h"
#include "settings/SearchFolderCellView.h"
#include "settings/SearchSettingsNeighbours.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsAppearance.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsList.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "settings/SettingsWindowLookup.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

namespace tarvello {

using platform::systemFont;

namespace {

constexpr int folderListHeight = 320;

// The icon theme's picture of the folder.
QPixmap folderIcon(const std::string& path) {
    return QFileIconProvider().icon(QFileInfo(QString::fromStdString(path))).pixmap(24, 24);
}

} // namespace

SearchViewController::SearchViewController(SettingsServices services)
    : services_(std::move(services)) {
    auto* root = rootView_.get();
    paneControl_ = new SegmentedControl({{"Search Folders", 0}, {"Exclude Folders", 0}}, root);
    paneControl_->setSelectedSegment(0);
    paneControl_->onAction = [this] { changePane(); };
    searchFoldersContainer_ = new QWidget(root);
    excludeFoldersContainer_ = new QWidget(root);
    buildSearchFoldersPane();
    buildExcludeFoldersPane();
    rootView_.finishBuilding([this] { layoutSubviews(); },
                             [this] {
                                 showPane(0);
                                 refreshControls();
                             });
}

SearchViewController::~SearchViewController() {
    link_->tab = nullptr;
}

void SearchViewController::buildSearchFoldersPane() {
    auto* pane = searchFoldersContainer_;
    searchFoldersSectionBackground_ = new SettingsSectionBackgroundView(pane);
    foldersDescriptionLabel_ = new SettingsLabel(
        "The launcher's file search finds files and folders inside these locations.",
        systemFont(12), pane);
    foldersDescriptionLabel_->setTextColor(TarvelloPalette::secondaryLabelColor());
    foldersDescriptionLabel_->setMaximumLines(2);
    foldersTableView_ = makeSettingsList(pane);
    QObject::connect(foldersTableView_, &QListWidget::itemSelectionChanged, pane,
                     [this] { updateEditControls(); });
    foldersEditControl_ = new ListEditControl("Add Folder", "Remove Folder", pane);
    foldersEditControl_->onAction = [this](int segment) { handleFoldersEditControl(segment); };
    accessButton_ = makeSettingsButton("Allow Access…", pane, ControlSize::small);
    QObject::connect(accessButton_, &QPushButton::clicked, pane, [this] { handleAccessButton(); });
    accessStatusLabel_ = new SettingsLabel("", systemFont(11), pane);
    accessStatusLabel_->setTextColor(TarvelloPalette::secondaryLabelColor());
    accessStatusLabel_->setMaximumLines(3);
}

void SearchViewController::layoutSubviews() {
    auto pane = preferredSize(*paneControl_);
    paneControl_->setGeometry((rootView_->width() - pane.width()) / 2, 18, pane.width(),
                              pane.height());
    int top = bottomOf(*paneControl_) + 14;
    for (auto* container : {searchFoldersContainer_, excludeFoldersContainer_}) {
        container->setGeometry(0, top, rootView_->width(), rootView_->height() - top);
    }
    layoutSearchFoldersPane();
    layoutExcludeFoldersPane();
}

void SearchViewController::layoutSearchFoldersPane() {
    const int width = searchFoldersContainer_->width();
    const int textWidth = width - 2 * settingsPageMargin;
    const int cardTop = 0;
    foldersDescriptionLabel_->setGeometry(settingsPageMargin, cardTop + settingsCardPadding,
                                          textWidth,
                                          foldersDescriptionLabel_->heightForWidth(textWidth));
    foldersTableView_->setGeometry(settingsPageMargin, bottomOf(*foldersDescriptionLabel_) + 12,
                                   textWidth, folderListHeight);
    auto edit = foldersEditControl_->sizeHint();
    foldersEditControl_->setGeometry(settingsPageMargin, bottomOf(*foldersTableView_) + 8,
                                     edit.width(), edit.height());
    auto button = preferredSize(*accessButton_);
    accessButton_->setGeometry(width - settingsPageMargin - button.width(),
                               foldersEditControl_->y() +
                                   (foldersEditControl_->height() - button.height()) / 2,
                               button.width(), button.height());
    int statusTop = bottomOf(*foldersEditControl_) + 12;
    int statusHeight =
        accessStatusLabel_->isHidden() ? 0 : accessStatusLabel_->heightForWidth(textWidth);
    accessStatusLabel_->setGeometry(settingsPageMargin, statusTop, textWidth, statusHeight);
    int cardBottom = (accessStatusLabel_->isHidden() ? bottomOf(*foldersEditControl_)
                                                     : statusTop + statusHeight) +
                     settingsCardPadding;
    searchFoldersSectionBackground_->setGeometry(
        settingsCardInset, cardTop, width - 2 * settingsCardInset, cardBottom - cardTop);
}

void SearchViewController::changePane() {
    showPane(paneControl_->selectedSegment() == 0 ? 0 : 1);
    updateEditControls();
}

void SearchViewController::showPane(int index) {
    searchFoldersContainer_->setVisible(index == 0);
    excludeFoldersContainer_->setVisible(index != 0);
}

void SearchViewController::refreshControls() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (auto* window = rootView_->window(); window != rootView_.get()) {
        applyInterfaceStyleAppearance(*window);
    }
    rootView_->update();
    refreshListAppearance();
    developerFoldersButton_->setChecked(
        TarvelloSettings::boolForKey(TarvelloSettingsKeys::launcherExcludesDeveloperFolders, true));
    hiddenFilesButton_->setChecked(
        TarvelloSettings::boolForKey(TarvelloSettingsKeys::launcherExcludesHiddenFiles, true));
    reloadFolderRows();
    reloadExclusionNames();
    refreshAccessState();
    updateEditControls();
    layoutSubviews();
}

void SearchViewController::refreshListAppearance() {
    foldersEditControl_->refreshAppearance();
    exclusionsEditControl_->refreshAppearance();
}

void SearchViewController::reloadFolderRows() {
    folderRows_ = readSearchFolderRows();
    reloadSettingsList(*foldersTableView_, folderRows_.size(),
                       [this](SearchFolderCellView& cell, std::size_t index) {
                           const auto& row = folderRows_[index];
                           cell.configure(folderIcon(launcherFolderPath(row.url)),
                                          launcherFolderDisplayName(row.url),
                                          searchFolderSubtitle(row.url), searchFolderDetail(row));
                       });
}

void SearchViewController::refreshAccessState() {
    auto state = readSearchFolderAccessState();
    accessButton_->setVisible(state.isShown);
    accessStatusLabel_->setVisible(state.isShown);
    if (state.isShown) {
        accessButton_->setText(buttonTitle(state.buttonTitle));
        accessStatusLabel_->setText(QString::fromStdString(state.status));
    }
}

std::optional<int> SearchViewController::selectedRow(const QListWidget& table,
                                                     std::size_t count) const {
    auto selected = table.selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    int row = table.row(selected.front());
    return row >= 0 && static_cast<std::size_t>(row) < count ? std::optional(row) : std::nullopt;
}

void SearchViewController::updateEditControls() {
    foldersEditControl_->setRemoveEnabled(
        selectedRow(*foldersTableView_, folderRows_.size()).has_value());
    exclusionsEditControl_->setRemoveEnabled(
        selectedRow(*exclusionsTableView_, exclusionNames_.size()).has_value());
}

void SearchViewController::handleFoldersEditControl(int segment) {
    if (segment == 0) {
        addFolder();
    } else if (segment == 1) {
        removeSelectedFolder();
    }
}

void SearchViewController::handleAccessButton() {
    TARVELLO_CHECK_MAIN_THREAD();
    std::weak_ptr<Link> weak = link_;
    if (isLauncherFileAccessDenied()) {
        recheckDeniedFolders();
        return;
    }
    requestLauncherPendingFoldersAccess([weak](bool) {
        if (auto link = weak.lock()) {
            link->applyFolderChange();
        }
    });
}

// Nothing asks consent for folders here: once their file permissions allow it, the refused
// folders read.
void SearchViewController::recheckDeniedFolders() {
    std::weak_ptr<Link> weak = link_;
    recheckLauncherDeniedFoldersAccess([weak](bool becameReadable) {
        auto link = weak.lock();
        if (!link || !link->tab) {
            return;
        }
        if (becameReadable) {
            link->tab->applySearchSettingsChange();
        } else {
            link->tab->refreshControls();
        }
    });
}

void SearchViewController::addFolder() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isInShownSettingsWindow(*rootView_)) {
        return;
    }
    FileChooserRequest request;
    request.title = "Add Folder";
    request.prompt = "Add";
    request.canChooseFiles = false;
    request.canChooseDirectories = true;
    request.canCreateDirectories = false;
    request.startFolder = platform::StandardFolders::home();
    request.presentation = AlertPresenter::Presentation::sheetOnSettingsWindow;
    std::weak_ptr<Link> weak = link_;
    services_.files->choose(request, [weak](std::optional<std::string> path) {
        if (!path) {
            return;
        }
        auto url = launcherFolderPath(*path);
        platform::DispatchQueue::main().async([weak, url] {
            if (auto link = weak.lock(); link && link->tab) {
                link->tab->handleChosenFolder(url);
            }
        });
    });
}

void SearchViewController::handleChosenFolder(const std::string& url) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!restoreLauncherDefaultFolder(url)) {
        addLauncherUserFolder(url);
    }
    requestAccessForSettingsLauncherFolder(url, std::weak_ptr<Link>(link_));
    applySearchSettingsChange();
}

void SearchViewController::removeSelectedFolder() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto row = selectedRow(*foldersTableView_, folderRows_.size());
    if (!row) {
        return;
    }
    const auto& folder = folderRows_[static_cast<std::size_t>(*row)];
    if (folder.isDefaultFolder) {
        removeLauncherDefaultFolder(folder.url);
    } else {
        removeLauncherUserFolder(folder.url);
    }
    applySearchSettingsChange();
}

void SearchViewController::applySearchSettingsChange() {
    TARVELLO_CHECK_MAIN_THREAD();
    SearchSettingsNeighbours::current().applyLauncherSearchSettingsChange();
    refreshControls();
}

} // namespace tarvello
