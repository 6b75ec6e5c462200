#include "LauncherContentTestSupport.h"

#include "foundation/TarvelloSettingsKeyboard.h"
#include "platform/sim/SimulatedInputSources.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

using testing::key;
using Responder = testing::RecordingContentHost::Responder;
using Sources = platform::SimulatedInputSources;
namespace K = platform::KeyCode;

class LauncherContentSearchTest : public ::testing::Test {
protected:
    LauncherContentSearchTest() {
        world.host.inputContext = &sources();
        auto hooks = LauncherPanelContentModel::Hooks{};
        hooks.restoreFirstResponder = [this] { content.restoreFirstResponder(); };
        hooks.reloadCatalogSnapshot = [this] { ++catalogReloads; };
        world.model.setHooks(std::move(hooks));
    }
    Sources& sources() { return world.sim->simulatedInputSources(); }
    std::optional<std::string> stored() {
        return TarvelloSettings::launcherSearchInputSourceIdentifier();
    }
    void typeQuery(const std::string& text) {
        content.openSearch();
        world.host.fieldText = text;
        content.searchTextDidChange(text);
    }

    testing::ContentWorld world;
    LauncherContentInteraction& content = world.interaction;
    int catalogReloads = 0;
};

TEST_F(LauncherContentSearchTest, ASwitchKeepsTheQueryAndStartsTheOtherTabAfresh) {
    world.present(30, 30);
    world.model.showPage(1, false);
    world.model.selectSlot(22);
    EXPECT_FALSE(content.selectTab(LauncherContentTab::applications));
    EXPECT_EQ(world.model.currentPage, 1) << "the active tab again changes nothing";
    EXPECT_TRUE(world.model.selectedEntryKey);
    EXPECT_EQ(catalogReloads, 0);

    typeQuery("app");
    EXPECT_TRUE(content.selectTab(LauncherContentTab::files));
    EXPECT_EQ(world.model.searchText(), "app");
    EXPECT_EQ(world.host.fieldText, "app");
    EXPECT_FALSE(world.model.selectedEntryKey);
    EXPECT_EQ(world.model.currentPage, 0);
    EXPECT_EQ(world.host.segment, LauncherContentTab::files);
    EXPECT_EQ(world.host.chrome.placeholder, "Search files and folders");
    EXPECT_EQ(catalogReloads, 1);
    content.handleTabControlChange(7);
    EXPECT_EQ(world.model.activeTab, LauncherContentTab::files) << "an unknown segment";
    content.handleTabControlChange(0);
    EXPECT_EQ(world.host.chrome.placeholder, "Search apps");
}

TEST_F(LauncherContentSearchTest, TheSearchRowShowsWhilePresentedOrHoldingAQuery) {
    world.present(4);
    content.updateSearchChrome();
    EXPECT_FALSE(world.host.chrome.isSearchRowShown);
    world.model.setSearchText("  \t ");
    content.updateSearchChrome();
    EXPECT_EQ(world.host.chrome, (LauncherSearchChrome{"Search apps", false, 0, false, 0.82}))
        << "only white space counts as empty";
    world.model.setSearchText("mail");
    content.updateSearchChrome();
    EXPECT_EQ(world.host.chrome, (LauncherSearchChrome{"Search apps", true, 28, true, 1.0}));
}

TEST_F(LauncherContentSearchTest, TypingOpensTheSearchAndARefusedFieldDropsTheKey) {
    world.present(4);
    world.host.fieldAcceptsFocus = false;
    content.beginSearchWithKeyEvent(key(K::m, 0, "m"));
    EXPECT_TRUE(world.model.isSearchPresented);
    EXPECT_EQ(world.host.fieldText, "");
    world.host.fieldAcceptsFocus = true;
    content.beginSearchWithKeyEvent(key(K::m, 0, "m"));
    EXPECT_EQ(world.host.fieldText, "m");
}

TEST_F(LauncherContentSearchTest, ClosingSavesTheInputSourceBeforeClearingTheField) {
    world.present(4);
    typeQuery("mail");
    sources().selectInputSource(Sources::frenchIdentifier);
    content.closeSearch();
    EXPECT_EQ(stored(), Sources::frenchIdentifier);
    EXPECT_EQ(world.host.fieldText, "");
    EXPECT_EQ(world.model.searchText(), "");
    EXPECT_FALSE(world.model.isSearchPresented);
    EXPECT_EQ(world.host.responder, Responder::content);
    EXPECT_FALSE(world.host.chrome.isSearchRowShown);
}

TEST_F(LauncherContentSearchTest, FocusingAppliesTheSourceAtOnceAndAgainATurnLater) {
    world.present(4);
    TarvelloSettings::setLauncherSearchInputSourceIdentifier(Sources::frenchIdentifier);
    ASSERT_TRUE(content.focusSearchField());
    EXPECT_EQ(sources().currentInputSourceIdentifier(), Sources::frenchIdentifier);
    // The editor's context switched back meanwhile.
    sources().selectInputSource(Sources::usIdentifier);
    world.env.scheduler().runOneTurn();
    EXPECT_EQ(sources().currentInputSourceIdentifier(), Sources::frenchIdentifier);
}

TEST_F(LauncherContentSearchTest, ASourceNoLongerInstalledIsForgotten) {
    world.present(4);
    TarvelloSettings::setLauncherSearchInputSourceIdentifier("keyboard.layout.Dvorak");
    content.focusSearchField();
    EXPECT_FALSE(stored());
    EXPECT_EQ(sources().currentInputSourceIdentifier(), Sources::usIdentifier);
    world.host.inputContext = nullptr;
    TarvelloSettings::setLauncherSearchInputSourceIdentifier("keyboard.layout.Dvorak");
    content.focusSearchField();
    EXPECT_EQ(stored(), "keyboard.layout.Dvorak") << "without an input context nothing happens";
}

TEST_F(LauncherContentSearchTest, SwitchingSourcesWhileTypingIsRemembered) {
    world.present(4);
    content.installSearchInputSourceObserver();
    content.focusSearchField();
    sources().selectInputSource(Sources::inputMethodIdentifier);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(stored(), Sources::inputMethodIdentifier);
    world.host.responder = Responder::content;
    sources().selectInputSource(Sources::frenchIdentifier);
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(stored(), Sources::inputMethodIdentifier) << "only while the field has the keyboard";
}

TEST_F(LauncherContentSearchTest, TheKeyMonitorHearsOnlyChangesOfTheLauncherKeyboardTarget) {
    using State = ContextualKeyboardLocalTargetState;
    world.present(4);
    content.restoreFirstResponder();
    EXPECT_EQ(world.monitor->contextualKeyboardLocalTargetState(), State::launcherNonText);
    content.publishLauncherKeyboardContext();
    EXPECT_EQ(world.tracker->arms, 1);
    content.focusSearchField();
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.monitor->contextualKeyboardLocalTargetState(), State::launcherEditableText);
    EXPECT_EQ(world.tracker->arms, 2);
    world.host.keyWindow = false;
    content.publishLauncherKeyboardContext();
    EXPECT_EQ(world.monitor->contextualKeyboardLocalTargetState(), State::none);
    EXPECT_EQ(world.tracker->arms, 3);
}

TEST_F(LauncherContentSearchTest, APreviewKeepsTheKeyboardEvenWithSearchPresented) {
    world.model.activeTab = LauncherContentTab::files;
    world.present(0, 2);
    content.openSearch();
    content.showQuickLookPreview(testing::recentFile(0));
    content.restoreFirstResponder();
    EXPECT_EQ(world.host.responder, Responder::preview);
}

} // namespace
} // namespace tarvello
