#include "settings/SettingsWindowController.h"

#include "settings/InitialSetupViewController.h"
#include "settings/KeyRecorderButton.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/SegmentedControl.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsWindow.h"

#include "SettingsTestSupport.h"
#include "settings/PreferencesTabs.h"
#include "support/ShownKeyTexts.h"

#include <gmock/gmock.h>

#include <QLineEdit>
#include <QPushButton>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

// A General page with a text field and a key recorder, whose advanced Dock timing a test opens.
class FakeGeneralPage final : public SettingsPage {
public:
    FakeGeneralPage() : view_(SettingsContentView::preferencesSize) {
        field = new QLineEdit(&view_);
        field->setGeometry(24, 24, 200, 24);
        recorder = new KeyRecorderButton(&view_);
        recorder->setGeometry(24, 60, 120, 24);
    }
    SettingsContentView& view() override { return view_; }
    void refresh() override { ++refreshes; }
    bool isDockAdvancedExpanded() const override { return expanded; }

    void setExpanded(bool value) {
        expanded = value;
        settingsContentSizeDidChange();
    }

    QLineEdit* field = nullptr;
    KeyRecorderButton* recorder = nullptr;
    bool expanded = false;
    int refreshes = 0;

private:
    SettingsContentView view_;
};

class SettingsWindowControllerTest : public SettingsTest {
protected:
    std::shared_ptr<SettingsWindowController> make() {
        auto pages = makeSettingsPages(services());
        auto general = std::make_unique<FakeGeneralPage>();
        this->general = general.get();
        pages[0] = std::move(general);
        return SettingsWindowController::make(services(), std::move(pages));
    }
    void show(SettingsWindowController& controller) {
        controller.showSettingsWindow();
        settle();
    }

    FakeGeneralPage* general = nullptr;
};

TEST_F(SettingsWindowControllerTest, TheFirstRunPageTurnsIntoThePreferencesInPlace) {
    auto controller = make();
    auto& window = controller->window();
    EXPECT_EQ(window.objectName(), "TarvelloSettingsWindow");
    EXPECT_EQ(window.windowTitle(), "Set Up Tarvello");
    EXPECT_EQ(window.contentSize(), QSize(500, 440));
    EXPECT_FALSE(window.isResizable());
    EXPECT_FALSE(window.isMiniaturizable());
    show(*controller);
    ASSERT_TRUE(controller->isWindowVisible());
    auto topLeft = window.pos();
    EXPECT_EQ(app->activations(), 2); // this turn and once more on the next

    completeSetup();
    controller->showPreferencesContent();
    controller->showSettingsWindow();
    settle();
    EXPECT_EQ(window.windowTitle(), "Settings");
    EXPECT_TRUE(window.isMiniaturizable());
    EXPECT_EQ(controller->preferencesViewController().selectedTab(), PreferencesTab::general);
    EXPECT_EQ(window.contentSize(), QSize(500, 536));
    EXPECT_EQ(window.pos(), topLeft);
    EXPECT_FALSE(window.isResizable());

    general->setExpanded(true);
    EXPECT_EQ(window.contentSize(), QSize(500, 562));
    EXPECT_EQ(window.pos(), topLeft);
    controller->selectPreferencesTab("about");
    EXPECT_EQ(window.contentSize(), QSize(500, 536));
    controller->selectPreferencesTab("general");
    EXPECT_EQ(window.contentSize(), QSize(500, 562));
    EXPECT_FALSE(controller->selectPreferencesTab("nowhere"));
}

// Every page of the settings window names keys as this desktop does: no tool tip, label, button,
// pop-up entry or accessible text holds the other desktop's key symbols.
TEST_F(SettingsWindowControllerTest, NoPageNamesAKeyWithTheOtherDesktopsSymbols) {
    auto controller = SettingsWindowController::make(services(), makeSettingsPages(services()));
    show(*controller);
    EXPECT_THAT(tarvello::testing::otherDesktopKeyTextsOfAllWidgets(), ::testing::IsEmpty())
        << "the first-run page";
    completeSetup();
    controller->showPreferencesContent();
    for (const auto& item : preferencesTabItems()) {
        ASSERT_TRUE(controller->selectPreferencesTab(std::string(item.identifier)));
        settle();
        EXPECT_THAT(tarvello::testing::otherDesktopKeyTextsOfAllWidgets(), ::testing::IsEmpty())
            << item.identifier;
    }
}

TEST_F(SettingsWindowControllerTest, CommandWHidesThePreferencesAndQuitsFromTheFirstRunPage) {
    completeSetup();
    auto controller = make();
    auto& window = controller->window();
    EXPECT_EQ(window.windowTitle(), "Settings");
    show(*controller);
    window.move(120, 80);
    sendKey(window, Qt::Key_W, Qt::ControlModifier, "w");
    EXPECT_FALSE(window.isVisible());
    int refreshes = general->refreshes;
    show(*controller);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.pos(), QPoint(120, 80));
    EXPECT_GT(general->refreshes, refreshes);
    EXPECT_EQ(app->terminationRequests(), 0);

    // Without a completed setup the same keys quit, on the next turn.
    env.defaults().removeObject(InitialSetupKeys::phase);
    auto setup = make();
    show(*setup);
    sendKey(setup->window(), Qt::Key_W, Qt::ControlModifier, "w");
    EXPECT_TRUE(setup->window().isVisible());
    EXPECT_EQ(app->terminationRequests(), 0);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(app->terminationRequests(), 1);
    setup->window().close();
    env.scheduler().runUntilIdle();
    EXPECT_EQ(app->terminationRequests(), 2);
    EXPECT_TRUE(setup->window().isVisible());
}

TEST_F(SettingsWindowControllerTest, TabKeysSwitchOnlyInThePreferences) {
    completeSetup();
    auto controller = make();
    show(*controller);
    auto& window = controller->window();
    auto& tabs = controller->preferencesViewController();
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        PreferencesTab expected;
    };
    const auto command = Qt::ControlModifier;
    const Step steps[] = {
        {Qt::Key_6, command, "6", PreferencesTab::about},
        {Qt::Key_7, command, "7", PreferencesTab::about},
        {Qt::Key_BracketRight, command | Qt::ShiftModifier, "}", PreferencesTab::general},
        {Qt::Key_BracketLeft, command | Qt::ShiftModifier, "{", PreferencesTab::about},
        {Qt::Key_1, command, "1", PreferencesTab::general},
        {Qt::Key_3, command | Qt::AltModifier, "3", PreferencesTab::general},
        {Qt::Key_3, command | Qt::MetaModifier, "3", PreferencesTab::general},
    };
    for (const auto& step : steps) {
        sendKey(window, step.key, step.modifiers, step.text);
        EXPECT_EQ(tabs.selectedTab(), step.expected) << step.text.toStdString();
    }
    // Outside the preferences mode the shortcuts are not the tabs'.
    const platform::KeyInput six{22, platform::ModifierFlag::command, "6"};
    EXPECT_TRUE(window.performTabShortcut(six));
    env.defaults().removeObject(InitialSetupKeys::phase);
    EXPECT_FALSE(window.performTabShortcut(six));
}

TEST_F(SettingsWindowControllerTest, TextFieldsTakeEditingCommandsByKeyCode) {
    completeSetup();
    auto controller = make();
    show(*controller);
    auto& window = controller->window();
    general->field->setText("draft");
    general->field->setFocus();
    general->field->deselect();
    // Ctrl with the key that types "ф" on a Russian layout, where "a" is on others (X key 38).
    sendKey(window, 0x0444, Qt::ControlModifier, QString::fromUtf8("ф"), 38);
    EXPECT_EQ(general->field->selectedText(), "draft");
    general->field->insert("new");
    EXPECT_EQ(general->field->text(), "new");
    sendKey(window, Qt::Key_Z, Qt::ControlModifier, "z", 52);
    EXPECT_EQ(general->field->text(), "draft");
    sendKey(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Z", 52);
    EXPECT_EQ(general->field->text(), "new");
    // Command-W still closes from a field; a tab key still switches.
    sendKey(window, Qt::Key_2, Qt::ControlModifier, "2");
    EXPECT_EQ(controller->preferencesViewController().selectedTab(), PreferencesTab::bar);
}

TEST_F(SettingsWindowControllerTest, TheRecorderTakesEveryKeyWhileRecording) {
    completeSetup();
    auto controller = make();
    show(*controller);
    auto& window = controller->window();
    auto& recorder = *general->recorder;
    std::vector<std::pair<std::uint16_t, std::string>> recorded;
    recorder.onRecord = [&](std::uint16_t code, const std::string& name) {
        recorded.emplace_back(code, name);
    };
    EXPECT_EQ(recorder.text(), "-");
    recorder.click();
    EXPECT_EQ(recorder.text(), "Press key");
    sendKey(window, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(recorder.text(), "-");
    EXPECT_TRUE(recorded.empty());

    recorder.click();
    sendKey(window, Qt::Key_K, Qt::ControlModifier, "k");
    EXPECT_EQ(recorded, (std::vector<std::pair<std::uint16_t, std::string>>{{40, "K"}}));
    EXPECT_EQ(recorder.text(), "K");
    EXPECT_TRUE(window.isVisible());

    recorder.click();
    sendKey(window, Qt::Key_W, Qt::ControlModifier, "w");
    EXPECT_TRUE(window.isVisible()); // recorded, not closed
    recorder.click();
    general->field->setFocus();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.text(), "W");
}

TEST_F(SettingsWindowControllerTest, FocusReportsGiveTheWindowNumberOnlyWhileItIsKey) {
    completeSetup();
    auto controller = make();
    auto& window = controller->window();
    controller->windowDidResignKey();
    show(*controller);
    auto entry = platform::OwnWindowRegistry::shared().window(platform::ownWindowHandle(window));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(window.isActiveWindow());
    registry->focusedSettingsWindowIDs.clear();

    controller->windowDidBecomeKey();
    ASSERT_EQ(registry->focusedSettingsWindowIDs.size(), 1u);
    EXPECT_EQ(registry->focusedSettingsWindowIDs.back(),
              static_cast<std::uint32_t>(entry->windowNumber));
    controller->windowDidResignKey();
    EXPECT_EQ(registry->focusedSettingsWindowIDs.back(), std::nullopt);
    controller->windowDidDeminiaturize();
    EXPECT_EQ(registry->focusedSettingsWindowIDs.back(),
              static_cast<std::uint32_t>(entry->windowNumber));
    controller->windowDidMiniaturize();
    EXPECT_EQ(registry->focusedSettingsWindowIDs.back(), std::nullopt);
    controller->windowDidBecomeKey();
    window.close();
    EXPECT_EQ(registry->focusedSettingsWindowIDs.back(), std::nullopt);
    // Hidden, it is not the focused window whatever it is told.
    controller->windowDidBecomeKey();
    EXPECT_EQ(registry->focusedSettingsWindowIDs.back(), std::nullopt);
}

TEST_F(SettingsWindowControllerTest, TheFirstRunPageStoresTheChoiceAndForwardsTheFinish) {
    auto controller = make();
    std::vector<TarvelloRunMode> finished;
    controller->initialSetupCompletionHandler = [&](TarvelloRunMode mode) {
        finished.push_back(mode);
    };
    show(*controller);
    auto& page = controller->initialSetupViewController();
    page.runModeControl().setSelectedSegment(1);
    page.changeRunMode();
    EXPECT_EQ(env.defaults().string(InitialSetupKeys::selectedRunMode), "dockLauncher");
    sendKey(controller->window(), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(finished, std::vector<TarvelloRunMode>{TarvelloRunMode::dockLauncher});

    // The next launch preselects it.
    auto next = make();
    show(*next);
    EXPECT_EQ(next->initialSetupViewController().runModeControl().selectedSegment(), 1);
    EXPECT_EQ(next->initialSetupViewController().selectedRunMode(), TarvelloRunMode::dockLauncher);
}

} // namespace
