#include "settings/KeyboardSettingsViewController.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/ui/MenuModel.h"
#include "platform/ui/RecordingMenuPresenter.h"
#include "settings/KeyRecorderButton.h"
#include "settings/KeyboardSettingsNeighbours.h"
#include "settings/PreferencesTabViewController.h"
#include "settings/SettingsContentView.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowController.h"

#include "SettingsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QToolButton>

using namespace tarvello;
using tarvello::testing::SettingsTest;

namespace {

namespace Keys = TarvelloSettingsKeys;
using Entry = TarvelloHintModeExcludedApplication;

// What the tab asked of the keyboard layers, and the desktop it sees.
class RecordingKeyboardNeighbours final : public KeyboardSettingsNeighbours {
public:
    std::vector<std::string> calls;
    std::vector<platform::RunningApplicationPtr> running;
    platform::RunningApplicationPtr frontmost;

    void endLayersForHintModeOff() override { calls.push_back("endLayersForHintModeOff"); }
    void deactivateKeyboardLayers() override { calls.push_back("deactivateKeyboardLayers"); }
    std::vector<platform::RunningApplicationPtr> runningApplications() override { return running; }
    platform::RunningApplicationPtr frontmostApplication() override { return frontmost; }
};

platform::RunningApplicationPtr runningApplication(int pid, std::string identifier,
                                                   std::string path, std::string name) {
    platform::RunningApplicationState state;
    state.processIdentifier = pid;
    state.bundleIdentifier = std::move(identifier);
    state.bundlePath = std::move(path);
    state.localizedName = std::move(name);
    return std::make_shared<platform::RunningApplication>(state);
}

class KeyboardSettingsViewControllerTest : public SettingsTest {
protected:
    std::shared_ptr<RecordingKeyboardNeighbours> neighbours =
        std::make_shared<RecordingKeyboardNeighbours>();
    platform::ScopedServiceOverride<KeyboardSettingsNeighbours> installedNeighbours{neighbours};
    platform::ScopedRecordingMenuPresenter menus;
    std::shared_ptr<SettingsWindowController> controller;

    KeyboardSettingsViewControllerTest() {
        completeSetup();
        controller = SettingsWindowController::make(services());
        controller->showSettingsWindow();
        settle();
        controller->selectPreferencesTab("keyboard");
        settle();
    }
    ~KeyboardSettingsViewControllerTest() override {
        controller->window().hide();
        controller.reset();
    }
    KeyboardSettingsViewController& tab() {
        return dynamic_cast<KeyboardSettingsViewController&>(
            controller->preferencesViewController().page(PreferencesTab::keyboard));
    }
    void refresh() {
        controller->refreshContent();
        settle();
    }
    void choose(KeyboardTrigger trigger, const QString& title) {
        auto& popup = tab().triggerPopup(trigger);
        int index = popup.findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popup.setCurrentIndex(index);
        Q_EMIT popup.activated(index);
        settle();
    }
    std::optional<std::string> stored(std::string_view key) { return env.defaults().string(key); }
    void renderBoth(const std::string& name) {
        for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
            useStyle(appearance);
            refresh();
            render(tab().view(), name, appearance);
        }
    }
};

TEST_F(KeyboardSettingsViewControllerTest, RefusedTriggersBeepOnceAndSnapBack) {
    choose(KeyboardTrigger::badge, "-");
    choose(KeyboardTrigger::launcher, "-");
    EXPECT_EQ(stored(Keys::badgeTriggerModifierKey), "none");
    EXPECT_EQ(stored(Keys::launcherTriggerModifierKey), "none");
    EXPECT_EQ(tab().triggerPopup(KeyboardTrigger::launcher).currentText(), "-");
    choose(KeyboardTrigger::launcher, "-"); // again: stored again, no beep
    EXPECT_EQ(app->beeps(), 0);

    // An imported badge trigger on a Command key: the Launcher's Command choices conflict.
    env.defaults().set(Keys::badgeTriggerModifierKey, std::string("leftCommand"));
    env.defaults().set(Keys::launcherTriggerModifierKey, std::string("rightCommand"));
    refresh();
    EXPECT_EQ(tab().triggerPopup(KeyboardTrigger::badge).currentIndex(), -1);
    auto& launcher = tab().triggerPopup(KeyboardTrigger::launcher);
    EXPECT_EQ(launcher.currentText(), "Right Ctrl");
    EXPECT_GE(launcher.findText("Left Ctrl (Used by Badge)"), 0);
    renderBoth("keyboard-conflict");

    // A disabled entry chosen anyway (from code) is refused like any conflict.
    choose(KeyboardTrigger::launcher, "Left Ctrl (Used by Badge)");
    EXPECT_EQ(app->beeps(), 1);
    EXPECT_EQ(stored(Keys::launcherTriggerModifierKey), "rightCommand");
    EXPECT_EQ(launcher.currentText(), "Right Ctrl");

    env.defaults().set(Keys::badgeTriggerModifierKey, std::string("bogus"));
    env.defaults().set(Keys::launcherTriggerModifierKey, std::string("bogus"));
    refresh();
    EXPECT_EQ(tab().triggerPopup(KeyboardTrigger::badge).currentText(), "Left or Right Alt");
    EXPECT_EQ(launcher.currentText(), "Right Ctrl");
}

TEST_F(KeyboardSettingsViewControllerTest, RecordersRefuseTheOtherSidesKey) {
    auto& left = tab().itemNavigationButton(ItemNavigationSide::left);
    ASSERT_TRUE(left.onRecord);
    left.onRecord(30, "]");
    EXPECT_EQ(app->beeps(), 1);
    EXPECT_FALSE(env.defaults().object(Keys::itemNavigationLeftKeyCode));
    EXPECT_EQ(left.recordedKey(), (TarvelloRecordedKey{33, "["}));

    left.onRecord(33, "[");
    EXPECT_EQ(app->beeps(), 1);
    left.onRecord(47, ".");
    EXPECT_EQ(TarvelloSettings::itemNavigationShortcut(),
              (TarvelloItemNavigationShortcut{{47, "."}, {30, "]"}}));
    for (auto key : {Keys::itemNavigationLeftKeyCode, Keys::itemNavigationLeftDisplayName,
                     Keys::itemNavigationRightKeyCode, Keys::itemNavigationRightDisplayName}) {
        EXPECT_TRUE(env.defaults().object(key)) << key;
    }
}

TEST_F(KeyboardSettingsViewControllerTest, HintsOffEndTheLayersAndAutomaticEntryPostsOnChange) {
    tab().hintModeEnabledButton().click();
    settle();
    EXPECT_TRUE(neighbours->calls.empty()); // turned on: nothing else
    tab().hintModeEnabledButton().click();
    settle();
    EXPECT_EQ(neighbours->calls, (std::vector<std::string>{"endLayersForHintModeOff"}));
    EXPECT_EQ(env.defaults().object(Keys::hintModeEnabled), platform::PropertyValue(false));

    int posts = 0;
    auto observer =
        env.notifications().addObserver(tarvelloAutomaticScrollEntryEnabledDidChange,
                                        [&](const platform::Notification&) { ++posts; });
    tab().automaticScrollEntryEnabledButton().click();
    settle();
    EXPECT_EQ(posts, 1);
    tab().toggleAutomaticScrollEntry(); // the same value again
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(TarvelloSettings::isAutomaticScrollEntryEnabled());
}

TEST_F(KeyboardSettingsViewControllerTest, ExcludedApplicationsAreAddedOnceAndRemoved) {
    auto& table = tab().excludedApplicationsTable();
    auto& remove = tab().removeExcludedApplicationButton();
    EXPECT_EQ(table.count(), 0);
    EXPECT_FALSE(remove.isEnabled());
    renderBoth("keyboard-exclusions-empty");

    neighbours->running = {
        runningApplication(ownProcess, "co.morvane.Tarvello", "/nonexistent/tarvello", "Tarvello"),
        runningApplication(11, "org.gimp.GIMP", "/apps/gimp.desktop", "GIMP"),
        runningApplication(12, "org.inkscape.Inkscape", "/apps/inkscape.desktop", "Inkscape"),
        runningApplication(13, "org.kde.kate", "/apps/kate.desktop", "kate"),
    };
    tab().addExcludedApplicationButton().click();
    settle();
    ASSERT_EQ(menus->presentations().size(), 1u);
    auto menu = menus->presentations().back().menu;
    std::vector<std::string> titles;
    for (const auto& item : menu->items) {
        titles.push_back(item.isSeparator ? "|" : item.title);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"GIMP", "Inkscape", "kate", "|", "Choose App Bundle..."}));
    EXPECT_EQ(menus->presentations().back().point.y(),
              tab().addExcludedApplicationButton().height() + 2);
    for (const char* title : {"GIMP", "Inkscape", "kate"}) {
        auto* item = menu->item(title);
        item->action(*item);
    }
    EXPECT_EQ(table.count(), 3);
    EXPECT_EQ(table.currentRow(), 2);
    renderBoth("keyboard-exclusions");

    // Again the first: it moves to the end and is selected.
    auto gimp = TarvelloSettings::hintModeExcludedApplications().front();
    tab().addExcludedApplication(gimp);
    auto list = TarvelloSettings::hintModeExcludedApplications();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back().bundleIdentifier, "org.gimp.GIMP");
    EXPECT_EQ(table.currentRow(), 2);

    tab().addExcludedApplicationButton().click();
    settle();
    auto* none = menus->presentations().back().menu->item("No Running Apps Available");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isEnabled);

    EXPECT_TRUE(remove.isEnabled());
    remove.click();
    settle();
    EXPECT_EQ(TarvelloSettings::hintModeExcludedApplications().size(), 2u);
    EXPECT_FALSE(remove.isEnabled());
    EXPECT_EQ(table.currentRow(), -1);
    tab().removeExcludedApplication();
    EXPECT_EQ(app->beeps(), 1);
    EXPECT_EQ(TarvelloSettings::hintModeExcludedApplications().size(), 2u);
}

TEST_F(KeyboardSettingsViewControllerTest, AddingEndsTheLayersOnlyWhenTheyMayNoLongerRun) {
    env.defaults().set(Keys::hintModeEnabled, true);
    neighbours->frontmost =
        runningApplication(ownProcess, "co.morvane.Tarvello", "/opt/t", "Tarvello");
    tab().addExcludedApplication({"org.gimp.GIMP", "/apps/gimp.desktop", "GIMP"});
    EXPECT_TRUE(neighbours->calls.empty());
    tab().addExcludedApplication({"co.morvane.Tarvello", "/opt/t", "Tarvello"});
    EXPECT_EQ(neighbours->calls, (std::vector<std::string>{"deactivateKeyboardLayers"}));
    env.defaults().set(Keys::hintModeEnabled, false);
    tab().addExcludedApplication({"org.kde.kate", "/apps/kate.desktop", "kate"});
    EXPECT_EQ(neighbours->calls.size(), 2u);
}

TEST_F(KeyboardSettingsViewControllerTest, AChosenEntryIsAddedAndAGoneBundleKeepsItsRow) {
    env.defaults().set(Keys::hintModeExcludedApplications, std::string("not a list"));
    refresh();
    EXPECT_EQ(tab().excludedApplicationsTable().count(), 0);

    files->answer(std::string("/usr/share/applications/none-such.desktop"));
    tab().chooseExcludedApplicationFromPanel();
    settle();
    ASSERT_EQ(files->requests().size(), 1u);
    EXPECT_EQ(files->requests().front().title, "Add Excluded App");
    EXPECT_EQ(files->requests().front().prompt, "Add");
    ASSERT_EQ(TarvelloSettings::hintModeExcludedApplications().size(), 1u);
    EXPECT_EQ(tab().excludedApplicationsTable().count(), 1);
}

} // namespace
