#include "app/QtAlertPresenter.h"

#include "platform/ui/OffscreenApplication.h"
#include "tracking/OwnWindows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tarvello;

namespace {

class QtAlertPresenterTest : public ::testing::Test {
protected:
    QApplication& application = platform::ensureApplication();
    QWidget settingsWindow;
    QtAlertPresenter presenter;
    std::vector<AlertResponse> responses;

    QtAlertPresenterTest() {
        settingsWindow.setObjectName(QString::fromStdString(makeSettingsWindowIdentifier()));
        settingsWindow.resize(500, 536);
        settingsWindow.show();
        QApplication::processEvents();
    }
    AlertPresenter::Completion record() {
        return [this](const AlertResponse& response) { responses.push_back(response); };
    }
    AlertDialog* sheet() { return settingsWindow.findChild<AlertDialog*>(); }
    QPushButton* button(QWidget& dialog, const char* title) {
        for (auto* candidate : dialog.findChildren<QPushButton*>()) {
            // "&&" is how a button shows an ampersand.
            if (candidate->text().replace("&&", "&") == title) {
                return candidate;
            }
        }
        return nullptr;
    }
};

TEST_F(QtAlertPresenterTest, ASheetWithATextFieldAnswersWithTheButtonAndTheText) {
    const Alert alert{Alert::Style::informational,
                      "Exclude a Folder Name",
                      "The search will skip any folder with this name, wherever it appears.",
                      {"Add", "Cancel"}};
    presenter.presentWithTextField(alert, {240, 24, "e.g. dist"},
                                   AlertPresenter::Presentation::sheetOnSettingsWindow, record());
    QApplication::processEvents();
    auto* dialog = sheet();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(responses.empty()); // a sheet answers later
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(dialog->textField());
    EXPECT_EQ(dialog->textField()->placeholderText(), "e.g. dist");
    EXPECT_EQ(dialog->textField()->size(), QSize(240, 24));
    EXPECT_EQ(QApplication::focusWidget(), dialog->textField());
    dialog->textField()->setText("dist");
    button(*dialog, "Add")->click();
    QApplication::processEvents();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].button, 0u);
    EXPECT_EQ(responses[0].text, "dist");
}

TEST_F(QtAlertPresenterTest, EscapeChoosesCancelAndAnAmpersandStaysInTheTitle) {
    presenter.present({Alert::Style::warning,
                       "Import Data?",
                       "This replaces current data.",
                       {"Import", "Cancel"}},
                      AlertPresenter::Presentation::sheetOnSettingsWindow, record());
    QApplication::processEvents();
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(button(*sheet(), "Import")->isDefault());
    sheet()->reject();
    QApplication::processEvents();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].button, 1u);

    // Without a shown settings window a sheet runs modally and answers before it returns.
    settingsWindow.hide();
    QTimer::singleShot(0, [this] {
        if (auto* modal = QApplication::activeModalWidget()) {
            if (auto* ok = button(*modal, "Keep & Go")) {
                ok->click();
            }
        }
    });
    presenter.present({Alert::Style::critical, "Unavailable", "", {"Keep & Go"}},
                      AlertPresenter::Presentation::sheetOnSettingsWindow, record());
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[1].button, 0u);
}

// An import's list of values left as they were, short and long: every line can be read, in the
// dialog or by scrolling its text, and the dialog stays on the screen.
TEST_F(QtAlertPresenterTest, TheWholeInformativeTextCanBeRead) {
    std::string reasons = "The rest of the data was imported.";
    for (int line = 0; line < 30; ++line) {
        reasons += "\nlauncherEditorApplicationPath" + std::to_string(line) +
                   ": \"/opt/some/rather/long/folder/name/Editor\" is not an application.";
        for (auto lines : {3, 30}) {
            if (line + 1 != lines) {
                continue;
            }
            presenter.present(
                {Alert::Style::informational, std::to_string(lines) + " values", reasons, {"OK"}},
                AlertPresenter::Presentation::sheetOnSettingsWindow, record());
            QApplication::processEvents();
            auto* dialog = sheet();
            ASSERT_TRUE(dialog);
            QLabel* text = nullptr;
            for (auto* label : dialog->findChildren<QLabel*>()) {
                text = label->text().toStdString() == reasons ? label : text;
            }
            ASSERT_TRUE(text) << lines;
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << lines;
            EXPECT_LE(dialog->height(), 640) << lines;
            auto* scroll = qobject_cast<QScrollArea*>(text->parentWidget()->parentWidget());
            auto shown = scroll
                             ? scroll->viewport()->height() + scroll->verticalScrollBar()->maximum()
                             : text->visibleRegion().boundingRect().height();
            EXPECT_GE(shown, text->height()) << lines;
            dialog->reject();
            QApplication::processEvents();
        }
    }
    EXPECT_EQ(responses.size(), 2u);
}

} // namespace
