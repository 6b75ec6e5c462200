#include "bar/model/WindowItemFocus.h"
#include "workspace/BarTestDesktop.h"
#include "workspace/core/Spaces.h"

#include <gtest/gtest.h>

using namespace tarvello;
using tarvello::testing::BarTestDesktop;

namespace {

// Window 21 is in the model; 99 is the last-accessed window of Space 11 but the model has lost
// it.
class WindowItemFocusTest : public ::testing::Test, protected BarTestDesktop {
protected:
    WindowItemFocusTest() {
        window(application(501, "Editor"), 21, {11}, 2);
        auto space = model.spaces().spaceForID(11);
        space->lastAccessedWindowID = 99;
        actions.focus = [this](Window& window) { focused.push_back(window.id); };
        actions.activateThroughWindowServer = [this](std::uint32_t id) {
            activated.push_back(id);
            return activates;
        };
    }
    std::optional<std::uint32_t> lastAccessed() {
        return model.spaces().spaceForID(11)->lastAccessedWindowID;
    }

    WindowFocusActions actions;
    std::vector<std::uint32_t> focused;
    std::vector<std::uint32_t> activated;
    bool activates = false;
};

TEST_F(WindowItemFocusTest, FocusesAWindowOfTheModel) {
    focusWindowItem(21, actions);
    EXPECT_EQ(focused, (std::vector<std::uint32_t>{21}));
    EXPECT_TRUE(activated.empty());
}

TEST_F(WindowItemFocusTest, AWindowTheServerBringsUpIsKept) {
    activates = true;
    focusWindowItem(99, actions);
    EXPECT_EQ(activated, (std::vector<std::uint32_t>{99}));
    EXPECT_TRUE(focused.empty());
    EXPECT_EQ(lastAccessed(), 99u);
}

TEST_F(WindowItemFocusTest, AWindowNobodyCanBringUpIsForgotten) {
    focusWindowItem(99, actions);
    EXPECT_EQ(activated, (std::vector<std::uint32_t>{99}));
    EXPECT_EQ(lastAccessed(), std::nullopt);

    // Without the window server's seam the same.
    model.spaces().spaceForID(11)->lastAccessedWindowID = 99;
    focusWindowItem(99, {});
    EXPECT_EQ(lastAccessed(), std::nullopt);
}

TEST_F(WindowItemFocusTest, DemoModeDoesNothing) {
    env.process().setArguments({"tarvello", "--tarvello-demo-mode"});
    focusWindowItem(21, actions);
    focusWindowItem(99, actions);
    EXPECT_TRUE(focused.empty());
    EXPECT_TRUE(activated.empty());
    EXPECT_EQ(lastAccessed(), 99u);
}

} // namespace
