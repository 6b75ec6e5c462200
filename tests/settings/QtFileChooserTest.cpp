#include "settings/QtFileChooser.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tarvello;

namespace {

// The folder a modal panel shows first; the panel is then cancelled.
std::string folderShownBy(const FileChooserRequest& request) {
    std::string shown;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->directory().absolutePath().toStdString();
            dialog->reject();
        }
    });
    std::optional<std::string> chosen = "unanswered";
    QtFileChooser().choose(request, [&](std::optional<std::string> path) { chosen = path; });
    EXPECT_EQ(chosen, std::nullopt) << "a cancelled panel chooses nothing";
    return shown;
}

// A program started from a terminal works in the terminal's folder; its panels do not start there.
TEST(QtFileChooserTest, APanelOpensInTheFolderItNamesElseInTheHome) {
    platform::ensureApplication();
    tarvello::testing::TestEnvironment env;
    tarvello::testing::TemporaryFolder home;
    tarvello::testing::TemporaryFolder named;
    env.process().setEnvironmentValue("HOME", home.path());

    FileChooserRequest save;
    save.kind = FileChooserRequest::Kind::save;
    save.defaultName = "Tarvello Data.tarvellobackup";
    EXPECT_EQ(folderShownBy(save), home.path());

    FileChooserRequest open;
    open.startFolder = named.path();
    EXPECT_EQ(folderShownBy(open), named.path());
}

} // namespace
