#include "platform/desktop/OwnWindowRegistry.h"
#include "platform/sim/SimulatedDesktop.h"
#include "support/TestEnvironment.h"
#include "tracking/TrackingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::insertWindow;
using tarvello::testing::makeApplication;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TestEnvironment;

namespace {

enum Owner { editor, browser, xcode, hiddenEditor, ownProgram, wine };

struct Case {
    const char* name;
    Owner owner;
    std::function<void(Window&)> change;
    WindowExclusionOptions options;
    std::optional<const char*> reason;
};

constexpr auto strict = WindowExclusionOptions::strict();
constexpr auto lenient = WindowExclusionOptions::lenient();
constexpr WindowExclusionOptions minimizedOnly{true, false, false};

// A browser window and a pop-up whose top edge lies `offset` points below the window's top.
void browserPopUp(Window& window, double offset) {
    window.role = "AXScrollArea";
    window.subrole = std::nullopt;
    window.title = std::nullopt;
    window.frame = DesktopRect{100, 100 + offset, 400, 300};
}

class WindowExclusionTest : public ::testing::Test {
protected:
    WindowExclusionTest() {
        sim->addDisplay(DisplaySetup{.id = 1, .bounds = {0, 0, 1440, 900}});
        for (auto [owner, bundle, hidden] : {std::tuple{editor, "co.example.editor", false},
                                             {browser, "com.google.Chrome", false},
                                             {xcode, "com.apple.dt.Xcode", false},
                                             {hiddenEditor, "co.example.notes", true},
                                             {wine, "", false}}) {
            ApplicationSetup setup;
            setup.bundleIdentifier = *bundle ? std::optional<std::string>(bundle) : std::nullopt;
            setup.hidden = hidden;
            owners[owner] = makeApplication(sim->launchApplication(setup));
        }
        owners[wine]->isBundlelessWineWindowOwner = true;
        ApplicationSetup own;
        own.processIdentifier = env.process().processIdentifier();
        own.bundleIdentifier = "co.morvane.Tarvello";
        owners[ownProgram] = makeApplication(sim->launchApplication(own));

        // The browser's standard window, parent of its pop-ups.
        auto parent = listedWindow(browser, 90);
        parent->frame = DesktopRect{100, 100, 1000, 800};
        insertWindow(*owners[browser], parent);
        owners[browser]->focusedWindowID = 90;
    }

    // A window that every rule lets through.
    WindowPtr listedWindow(Owner owner, std::uint32_t id) {
        auto window = Window::make(owners[owner], id, owners[owner]->axUIElement, "Document");
        window->spaces = {model.spaces().spaceForID(1)};
        window->frame = DesktopRect{100, 100, 800, 600};
        window->displayID = 1;
        window->role = "AXWindow";
        window->subrole = "AXStandardWindow";
        window->roleDescription = "standard window";
        return window;
    }

    std::optional<std::string> reasonFor(const Case& test) {
        auto window = listedWindow(test.owner, 7);
        test.change(*window);
        auto reason = window->exclusionReason(test.options);
        return reason ? std::optional<std::string>(rawValue(*reason)) : std::nullopt;
    }

    TestEnvironment env;
    ScopedTrackingModel model;
    std::shared_ptr<SimulatedDesktop> sim = SimulatedDesktop::make();
    ScopedDesktop installed{sim};
    std::map<Owner, ApplicationPtr> owners;
};

TEST_F(WindowExclusionTest, TheEarliestMatchingRuleGivesTheReason) {
    auto none = [](Window&) {};
    const Case cases[] = {
        {"ordinary window", editor, none, strict, std::nullopt},
        {"titled dialog 300 x 200 on no Space", editor,
         [](Window& w) {
             w.subrole = "AXDialog";
             w.frame = DesktopRect{0, 0, 300, 200};
             w.spaces.clear();
         },
         strict, "no-spaces"},
        {"unknown subrole", editor, [](Window& w) { w.subrole = "AXUnknown"; }, strict,
         "unknown-subrole"},
        {"Xcode's welcome window", xcode,
         [](Window& w) {
             w.subrole = "AXUnknown";
             w.title = "Welcome to Xcode";
             w.identifier = "Welcome";
             w.roleDescription = std::nullopt;
         },
         strict, std::nullopt},
        {"titled window of a Wine process", wine,
         [](Window& w) {
             w.subrole = "AXUnknown";
             w.roleDescription = "window";
         },
         strict, std::nullopt},
        {"untitled window of a Wine process", wine,
         [](Window& w) {
             w.subrole = "AXUnknown";
             w.title = std::nullopt;
         },
         strict, "unknown-subrole"},
        {"system dialog", editor, [](Window& w) { w.role = "AXSystemDialog"; }, strict,
         "system-dialog"},
        {"sheet", editor, [](Window& w) { w.attachedParentWindowID = 3; }, strict,
         "attached-child-window"},
        {"parent is itself", editor, [](Window& w) { w.attachedParentWindowID = 7; }, strict,
         std::nullopt},
        {"Open_Quickly", editor, [](Window& w) { w.identifier = "Open_Quickly"; }, strict,
         "excluded-identifier"},
        {"open-quickly-panel", editor, [](Window& w) { w.identifier = "open-quickly-panel"; },
         strict, "excluded-identifier"},
        {"dialog 399 x 300", editor,
         [](Window& w) {
             w.subrole = "AXDialog";
             w.frame = DesktopRect{0, 0, 399, 300};
         },
         strict, "input-method-candidate"},
        {"dialog 400 x 300", editor,
         [](Window& w) {
             w.subrole = "AXDialog";
             w.frame = DesktopRect{0, 0, 400, 300};
         },
         strict, std::nullopt},
        {"browser pop-up 20 pt below the top", browser, [](Window& w) { browserPopUp(w, 20); },
         strict, "browser-input-accessory"},
        {"browser pop-up 19 pt below the top", browser, [](Window& w) { browserPopUp(w, 19); },
         strict, std::nullopt},
        {"same pop-up in another application", editor, [](Window& w) { browserPopUp(w, 20); },
         strict, std::nullopt},
        {"browser help tag", browser,
         [](Window& w) {
             w.role = "AXHelpTag";
             w.title = " ";
             w.frame = DesktopRect{0, 0, 500, 120};
         },
         strict, "browser-transient-accessory"},
        {"window 320 x 220", editor,
         [](Window& w) {
             w.frame = DesktopRect{0, 0, 320, 220};
         },
         strict, "compact-window"},
        {"window 321 x 220", editor,
         [](Window& w) {
             w.frame = DesktopRect{0, 0, 321, 220};
         },
         strict, std::nullopt},
        {"no display", editor, [](Window& w) { w.displayID = std::nullopt; }, strict,
         "missing-display"},
        {"minimised", editor, [](Window& w) { w.isMinimized = true; }, strict, "minimized"},
        {"minimised, minimised admitted", editor, [](Window& w) { w.isMinimized = true; },
         minimizedOnly, std::nullopt},
        {"minimised on no Space nor display, both options", editor,
         [](Window& w) {
             w.isMinimized = true;
             w.spaces.clear();
             w.displayID = std::nullopt;
         },
         lenient, std::nullopt},
        {"minimised on no Space nor display, minimised only", editor,
         [](Window& w) {
             w.isMinimized = true;
             w.spaces.clear();
             w.displayID = std::nullopt;
         },
         minimizedOnly, "no-spaces"},
        {"hidden application", hiddenEditor, none, strict, "application-hidden"},
        {"hidden application, hidden admitted", hiddenEditor, none, lenient, std::nullopt},
        {"hidden application's compact window", hiddenEditor,
         [](Window& w) {
             w.frame = DesktopRect{0, 0, 200, 100};
         },
         strict, "compact-window"},
        {"own settings window by identifier", ownProgram,
         [](Window& w) { w.identifier = " TarvelloSettingsWindow\n"; }, strict, std::nullopt},
        {"other own window", ownProgram, none, strict, "own-application"},
        {"own window, even when compact", ownProgram,
         [](Window& w) {
             w.frame = DesktopRect{0, 0, 100, 100};
         },
         lenient, "own-application"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(reasonFor(test),
                  test.reason ? std::optional<std::string>(*test.reason) : std::nullopt)
            << test.name;
    }
}

TEST_F(WindowExclusionTest, TheSettingsWindowFoundByNumberIsListed) {
    auto registry = std::make_shared<OwnWindowRegistry>();
    platform::ScopedServiceOverride<OwnWindowRegistry> installed{registry};
    registry->setWindow(OwnWindow{
        .handle = 1, .windowNumber = 7, .identifier = "TarvelloSettingsWindow", .isVisible = true});
    auto window = listedWindow(ownProgram, 7);
    auto other = listedWindow(ownProgram, 8);
    EXPECT_EQ(window->exclusionReason(strict), std::nullopt);
    EXPECT_EQ(other->exclusionReason(strict), WindowExclusionReason::ownApplication);
}

TEST_F(WindowExclusionTest, BrowserParentIsTheFocusedOrMainWindowElseTheLargest) {
    auto popUp = listedWindow(browser, 7);
    browserPopUp(*popUp, 20);
    insertWindow(*owners[browser], popUp);
    EXPECT_EQ(popUp->browserParentWindow()->id, 90u);

    // A minimised focused window is no parent: the largest standard window is.
    owners[browser]->windowsStorage.storage[90]->isMinimized = true;
    auto small = listedWindow(browser, 91);
    auto large = listedWindow(browser, 92);
    large->frame = DesktopRect{0, 500, 1200, 900};
    insertWindow(*owners[browser], small);
    insertWindow(*owners[browser], large);
    EXPECT_EQ(popUp->browserParentWindow()->id, 92u);
    // The pop-up lies above that window: no accessory.
    EXPECT_EQ(popUp->exclusionReason(strict), std::nullopt);
}

TEST_F(WindowExclusionTest, DroppableBrowserWindowIsAStandardWindowOnOneSpace) {
    auto window = listedWindow(browser, 7);
    EXPECT_TRUE(window->isDroppableBrowserWindow());
    window->spaces.push_back(model.spaces().spaceForID(2));
    EXPECT_FALSE(window->isDroppableBrowserWindow());
    EXPECT_FALSE(listedWindow(editor, 8)->isDroppableBrowserWindow());
}

TEST(WindowExclusionReasonTest, RawValuesRoundTrip) {
    for (int index = 0; index <= static_cast<int>(WindowExclusionReason::applicationHidden);
         ++index) {
        auto reason = static_cast<WindowExclusionReason>(index);
        EXPECT_EQ(windowExclusionReasonFromRawValue(rawValue(reason)), reason);
    }
    EXPECT_EQ(rawValue(WindowExclusionReason::browserTransientAccessory),
              "browser-transient-accessory");
    EXPECT_EQ(windowExclusionReasonFromRawValue("hidden"), std::nullopt);
}

} // namespace
