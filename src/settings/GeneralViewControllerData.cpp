#include "platform/core/MainThreadCheck.h"
#include "settings/GeneralSettingsNeighbours.h"
#include "settings/GeneralViewController.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsWindowLookup.h"
#include "storage/database/TarvelloSettingsDatabase.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"
#include "storage/learning/TarvelloUserDataArchive.h"

namespace tarvello {

namespace {

using Presentation = AlertPresenter::Presentation;

constexpr const char* clearFailedText =
    "The usage history could not be removed. Try again after restarting Tarvello.";

} // namespace

void GeneralViewController::clearLauncherLearningData() {
    TARVELLO_CHECK_MAIN_THREAD();
    std::weak_ptr<bool> alive = alive_;
    services_.alerts->present(
        {Alert::Style::warning,
         "Clear Usage Data?",
         "This removes app and menu command usage history used for Launcher ranking.",
         {"Clear", "Cancel"}},
        Presentation::modal, [this, alive](const AlertResponse& response) {
            if (response.button != 0 || !alive.lock()) {
                return;
            }
            if (!TarvelloSettings::settingsDatabase()->resetLearningData()) {
                presentUserDataFailureAlert("Clear Failed", clearFailedText);
            }
        });
}

void GeneralViewController::exportUserData() {
    TARVELLO_CHECK_MAIN_THREAD();
    FileChooserRequest request;
    request.kind = FileChooserRequest::Kind::save;
    request.allowedExtensions = {TarvelloUserDataArchive::fileExtension};
    request.allowedTypeDescription = "Tarvello Data";
    request.canCreateDirectories = true;
    request.defaultName = TarvelloUserDataArchive::proposedFileName;
    request.presentation = isInShownSettingsWindow(*rootView_) ? Presentation::sheetOnSettingsWindow
                                                               : Presentation::modal;
    std::weak_ptr<bool> alive = alive_;
    services_.files->choose(request, [this, alive](std::optional<std::string> path) {
        if (alive.lock()) {
            exportUserArchive(path);
        }
    });
}

void GeneralViewController::exportUserArchive(const std::optional<std::string>& destination) {
    if (!destination) {
        return;
    }
    if (auto failure = TarvelloUserDataArchive::exportArchive(*destination)) {
        presentUserDataFailureAlert("Export Failed", failure->localizedDescription);
    }
}

void GeneralViewController::importUserData() {
    TARVELLO_CHECK_MAIN_THREAD();
    FileChooserRequest request;
    request.kind = FileChooserRequest::Kind::open;
    request.allowedExtensions = {TarvelloUserDataArchive::fileExtension};
    request.allowedTypeDescription = "Tarvello Data";
    request.canChooseFiles = true;
    request.canChooseDirectories = false;
    request.presentation = isInShownSettingsWindow(*rootView_) ? Presentation::sheetOnSettingsWindow
                                                               : Presentation::modal;
    std::weak_ptr<bool> alive = alive_;
    services_.files->choose(request, [this, alive](std::optional<std::string> path) {
        if (alive.lock()) {
            importUserArchive(path);
        }
    });
}

void GeneralViewController::importUserArchive(const std::optional<std::string>& source) {
    if (!source) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    services_.alerts->present(
        {Alert::Style::warning,
         "Import Data?",
         "This replaces current Tarvello settings and usage data.",
         {"Import", "Cancel"}},
        Presentation::modal, [this, alive, path = *source](const AlertResponse& response) {
            if (response.button != 0 || !alive.lock()) {
                return;
            }
            std::vector<TarvelloSettingLeftUnchanged> left;
            std::vector<TarvelloSettingLeftUnchanged> leftOut;
            if (auto failure = TarvelloUserDataArchive::importArchive(path, &left, &leftOut)) {
                presentUserDataFailureAlert("Import Failed", failure->localizedDescription);
                return;
            }
            auto& neighbours = GeneralSettingsNeighbours::current();
            neighbours.applyInterfaceStyle();
            neighbours.refreshInterfaceAppearance();
            neighbours.updateDockModeScrollIndicator();
            neighbours.updateBarFeatureItemVisibility();
            refresh();
            if (!left.empty() || !leftOut.empty()) {
                presentImportLeftUnchangedAlert(left, leftOut);
            }
        });
}

// A value the archive held that this program cannot use is named, never dropped in silence.
// Only settings are counted: usage rows left out are told after them.
void GeneralViewController::presentImportLeftUnchangedAlert(
    const std::vector<TarvelloSettingLeftUnchanged>& left,
    const std::vector<TarvelloSettingLeftUnchanged>& leftOut) {
    std::string title = left.empty() ? std::string("Some usage rows were left out")
                        : left.size() == 1
                            ? std::string("1 value was left as it was")
                            : std::to_string(left.size()) + " values were left as they were";
    std::string text = "The rest of the data was imported.";
    for (const auto& setting : left) {
        text += "\n" + setting.key + ": " + setting.reason + ".";
    }
    for (const auto& rows : leftOut) {
        text += "\nUsage in " + rows.key + ": " + rows.reason + ".";
    }
    services_.alerts->present({Alert::Style::informational, title, text, {"OK"}},
                              Presentation::sheetOnSettingsWindow);
}

void GeneralViewController::presentUserDataFailureAlert(const std::string& title,
                                                        const std::string& message) {
    services_.alerts->present({Alert::Style::warning, title, message, {"OK"}},
                              Presentation::sheetOnSettingsWindow);
}

} // namespace tarvello
