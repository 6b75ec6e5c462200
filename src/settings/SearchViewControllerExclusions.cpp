#include "settings/SearchViewController.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherFolderSettings.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/UserDefaults.h"
#include "settings/ListEditControl.h"
#include "settings/SearchFolderCellView.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsList.h"
#include "settings/SettingsPageMetrics.h"
#include "settings/SettingsSectionBackgroundView.h"
#include "settings/SettingsWindowLookup.h"

#include <QCheckBox>
#include <QFileIconProvider>
#include <QIcon>
#include <QListWidget>

namespace tarvello {

using platform::FontWeight;
using platform::systemFont;

namespace {

constexpr int exclusionListHeight = 250;

// The icon theme's folder, made once.
const QPixmap& namedFolderImage() {
    static const QPixmap image = [] {
        auto icon = QIcon::fromTheme(QStringLiteral("folder"));
        if (icon.isNull()) {
            icon = QFileIconProvider().icon(QFileIconProvider::Folder);
        }
        return icon.isNull() ? QPixmap() : icon.pixmap(24, 24);
    }();
    return image;
}

} // namespace

void SearchViewController::buildExcludeFoldersPane() {
    auto* pane = excludeFoldersContainer_;
    exclusionOptionsSectionBackground_ = new SettingsSectionBackgroundView(pane);
    customExclusionsSectionBackground_ = new SettingsSectionBackgroundView(pane);
    developerFoldersButton_ = makeSettingsCheckbox("Exclude common developer folders", pane);
    QObject::connect(developerFoldersButton_, &QCheckBox::clicked, pane,
                     [this] { toggleDeveloperFolders(); });
    hiddenFilesButton_ = makeSettingsCheckbox("Exclude hidden files", pane);
    QObject::connect(hiddenFilesButton_, &QCheckBox::clicked, pane,
                     [this] { toggleHiddenFiles(); });
    customExclusionsLabel_ =
        new SettingsLabel("Also skip folders named:", systemFont(13, FontWeight::semibold), pane);
    exclusionsTableView_ = makeSettingsList(pane);
    QObject::connect(exclusionsTableView_, &QListWidget::itemSelectionChanged, pane,
                     [this] { updateEditControls(); });
    exclusionsEmptyLabel_ = new SettingsLabel("None", systemFont(12), pane);
    exclusionsEmptyLabel_->setTextColor(TarvelloPalette::tertiaryLabelColor());
    exclusionsEmptyLabel_->setAlignment(Qt::AlignCenter);
    exclusionsEmptyLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    exclusionsEditControl_ =
        new ListEditControl("Add Excluded Folder", "Remove Excluded Folder", pane);
    exclusionsEditControl_->onAction = [this](int segment) {
        handleExclusionsEditControl(segment);
    };
}

void SearchViewController::layoutExcludeFoldersPane() {
    const int width = excludeFoldersContainer_->width();
    auto place = [](QWidget& view, int left, int top) {
        auto size = preferredSize(view);
        view.setGeometry(left, top, size.width(), size.height());
    };
    place(*developerFoldersButton_, settingsPageMargin, settingsCardPadding);
    place(*hiddenFilesButton_, settingsPageMargin, bottomOf(*developerFoldersButton_) + 10);
    exclusionOptionsSectionBackground_->setGeometry(
        settingsCardInset, 0, width - 2 * settingsCardInset,
        bottomOf(*hiddenFilesButton_) + settingsCardPadding);
    place(*customExclusionsLabel_, settingsPageMargin, bottomOf(*hiddenFilesButton_) + 20);
    const int namesCardTop = bottomOf(*customExclusionsLabel_) + 8;
    exclusionsTableView_->setGeometry(settingsPageMargin, namesCardTop + settingsCardPadding,
                                      width - 2 * settingsPageMargin, exclusionListHeight);
    auto empty = preferredSize(*exclusionsEmptyLabel_);
    auto list = exclusionsTableView_->geometry();
    exclusionsEmptyLabel_->setGeometry(list.center().x() - empty.width() / 2,
                                       list.center().y() - empty.height() / 2, empty.width(),
                                       empty.height());
    auto edit = exclusionsEditControl_->sizeHint();
    exclusionsEditControl_->setGeometry(settingsPageMargin, bottomOf(*exclusionsTableView_) + 8,
                                        edit.width(), edit.height());
    customExclusionsSectionBackground_->setGeometry(
        settingsCardInset, namesCardTop, width - 2 * settingsCardInset,
        bottomOf(*exclusionsEditControl_) + settingsCardPadding - namesCardTop);
}

void SearchViewController::toggleDeveloperFolders() {
    TARVELLO_CHECK_MAIN_THREAD();
    platform::UserDefaults::standard().set(TarvelloSettingsKeys::launcherExcludesDeveloperFolders,
                                           developerFoldersButton_->isChecked());
    applySearchSettingsChange();
}

void SearchViewController::toggleHiddenFiles() {
    TARVELLO_CHECK_MAIN_THREAD();
    platform::UserDefaults::standard().set(TarvelloSettingsKeys::launcherExcludesHiddenFiles,
                                           hiddenFilesButton_->isChecked());
    applySearchSettingsChange();
}

void SearchViewController::reloadExclusionNames() {
    exclusionNames_ = readLauncherStringArray(LauncherFolderKeys::userExclusionNames);
    sortLauncherFolderPaths(exclusionNames_);
    exclusionsEmptyLabel_->setHidden(!exclusionNames_.empty());
    reloadSettingsList(*exclusionsTableView_, exclusionNames_.size(),
                       [this](SearchFolderCellView& cell, std::size_t index) {
                           cell.configure(namedFolderImage(), exclusionNames_[index], "", "");
                       });
}

void SearchViewController::handleExclusionsEditControl(int segment) {
    if (segment == 0) {
        addExclusionName();
    } else if (segment == 1) {
        removeSelectedExclusionName();
    }
}

void SearchViewController::addExclusionName() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isInShownSettingsWindow(*rootView_)) {
        return;
    }
    Alert alert;
    alert.messageText = "Exclude a Folder Name";
    alert.informativeText = "The search will skip any folder with this name, wherever it appears.";
    alert.buttons = {"Add", "Cancel"};
    std::weak_ptr<Link> weak = link_;
    services_.alerts->presentWithTextField(alert, AlertTextField{240, 24, "e.g. dist"},
                                           AlertPresenter::Presentation::sheetOnSettingsWindow,
                                           [weak](const AlertResponse& response) {
                                               auto link = weak.lock();
                                               if (!link || !link->tab || response.button != 0) {
                                                   return;
                                               }
                                               if (addLauncherUserExclusionName(response.text)) {
                                                   link->tab->applySearchSettingsChange();
                                               }
                                           });
}

void SearchViewController::removeSelectedExclusionName() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto row = selectedRow(*exclusionsTableView_, exclusionNames_.size());
    if (!row) {
        return;
    }
    removeLauncherUserExclusionName(exclusionNames_[static_cast<std::size_t>(*row)]);
    applySearchSettingsChange();
}

} // namespace tarvello
