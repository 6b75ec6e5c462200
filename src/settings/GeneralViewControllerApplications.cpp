#include "foundation/ApplicationBundlePath.h"
#include "foundation/ApplicationLookup.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "launcher/commands/LauncherHandOffApplications.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/linux/LinuxDesktopEntries.h"
#include "platform/ui/SymbolImage.h"
#include "settings/DefaultApplicationMenu.h"
#include "settings/GeneralViewController.h"
#include "settings/SettingsApplicationIcon.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsWindowLookup.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

namespace tarvello {

namespace {

using Item = DefaultApplicationMenuItem;
constexpr int kindRole = Qt::UserRole;
constexpr int pathRole = Qt::UserRole + 1;

std::optional<platform::DesktopEntry> desktopEntry(const std::string& path) {
    return isDesktopEntryPath(path) ? platform::desktopEntryAtPath(path) : std::nullopt;
}

// A desktop entry's own (localized) name, else the candidate's, else what the lookup knows.
std::string applicationName(const platform::URL& application,
                            const std::optional<std::string>& preferredName) {
    if (auto entry = desktopEntry(application.path()); entry && !entry->name.empty()) {
        return entry->name;
    }
    return ApplicationLookup::current().displayName(application, preferredName);
}

const QIcon& chooseIcon() {
    static const QIcon icon = [] {
        auto symbol =
            platform::SymbolImage::named("folder.badge.plus", 13, platform::FontWeight::medium);
        return symbol ? QIcon(QPixmap::fromImage(symbol->image(Qt::gray, 2))) : QIcon();
    }();
    return icon;
}

platform::URL applicationURLForPath(const std::string& path) {
    return platform::URL::fileURL(path, !isDesktopEntryPath(path));
}

} // namespace

void GeneralViewController::refreshDefaultApplicationPopups() {
    populateApplicationPopup(*defaultTerminalPopup_, launcherTerminalApplicationCandidates(),
                             TarvelloSettingsKeys::launcherTerminalApplicationURL);
    populateApplicationPopup(*defaultEditorPopup_, launcherEditorApplicationCandidates(),
                             TarvelloSettingsKeys::launcherEditorApplicationURL);
}

void GeneralViewController::populateApplicationPopup(
    QComboBox& popup,
    const std::vector<TarvelloSettings::PreferredApplicationCandidate>& candidates,
    std::string_view settingsKey) {
    auto menu = makeDefaultApplicationMenu(
        candidates, TarvelloSettings::applicationURL(settingsKey), applicationName);
    QSignalBlocker quiet(popup);
    popup.clear();
    for (const auto& item : menu.items) {
        if (item.kind == Item::Kind::separator) {
            popup.insertSeparator(popup.count());
            continue;
        }
        QIcon icon =
            item.kind == Item::Kind::choose ? chooseIcon() : settingsApplicationIcon(item.path);
        popup.addItem(icon, qText(item.title));
        popup.setItemData(popup.count() - 1, static_cast<int>(item.kind), kindRole);
        if (item.path) {
            popup.setItemData(popup.count() - 1, qText(*item.path), pathRole);
        }
    }
    popup.setCurrentIndex(menu.selectedIndex);
}

void GeneralViewController::changeDefaultTerminalApplication() {
    changeDefaultApplication(*defaultTerminalPopup_,
                             TarvelloSettingsKeys::launcherTerminalApplicationURL,
                             "Choose Terminal");
}

void GeneralViewController::changeDefaultEditorApplication() {
    changeDefaultApplication(*defaultEditorPopup_,
                             TarvelloSettingsKeys::launcherEditorApplicationURL, "Choose Editor");
}

void GeneralViewController::changeDefaultApplication(QComboBox& popup, std::string_view settingsKey,
                                                     std::string_view panelTitle) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto stored = TarvelloSettings::applicationURL(settingsKey);
    int index = popup.currentIndex();
    auto kind = popup.itemData(index, kindRole);
    if (index < 0 || !kind.isValid()) {
        refreshDefaultApplicationPopups();
        return;
    }
    switch (static_cast<Item::Kind>(kind.toInt())) {
    case Item::Kind::application:
        TarvelloSettings::setApplicationURL(
            applicationURLForPath(popup.itemData(index, pathRole).toString().toStdString()),
            settingsKey);
        break;
    case Item::Kind::automatic:
        TarvelloSettings::setApplicationURL(std::nullopt, settingsKey);
        break;
    case Item::Kind::choose: {
        FileChooserRequest request;
        request.kind = FileChooserRequest::Kind::open;
        request.title = std::string(panelTitle);
        request.prompt = "Choose";
        request.allowedExtensions = {"desktop"};
        request.allowedTypeDescription = "Applications";
        request.startFolder =
            stored ? platform::deletingLastPathComponent(standardizedApplicationPath(*stored))
                   : std::string(platform::StandardFolders::systemApplications);
        request.presentation = isInShownSettingsWindow(*rootView_)
                                   ? AlertPresenter::Presentation::sheetOnSettingsWindow
                                   : AlertPresenter::Presentation::modal;
        std::weak_ptr<bool> alive = alive_;
        std::string key(settingsKey);
        // The pop-up keeps showing "Choose..." until the panel ends.
        services_.files->choose(request, [this, alive, key](std::optional<std::string> path) {
            if (alive.lock()) {
                deliverChosenApplication(path, key);
            }
        });
        return;
    }
    case Item::Kind::separator:
        break;
    }
    refreshDefaultApplicationPopups();
}

void GeneralViewController::deliverChosenApplication(const std::optional<std::string>& path,
                                                     std::string_view settingsKey) {
    if (path) {
        bool isApplication = standardizedApplicationBundlePath(*path) &&
                             (!isDesktopEntryPath(*path) || desktopEntry(*path));
        if (isApplication) {
            TarvelloSettings::setApplicationURL(applicationURLForPath(*path), settingsKey);
        } else {
            services_.application->beep();
        }
    }
    refreshDefaultApplicationPopups();
}

} // namespace tarvello
