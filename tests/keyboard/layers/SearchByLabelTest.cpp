#include "HintTestSupport.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "keyboard/layers/ElementSearchText.h"
#include "keyboard/layers/SearchByLabelController.h"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

namespace AXRole = platform::AXRole;
using platform::DesktopRect;
using platform::ElementSetup;
using Tags = std::vector<std::string>;

TEST(ElementSearchText, RoleWordsAndTags) {
    EXPECT_EQ(elementRoleWord("AXCheckBox"), "Check");
    EXPECT_EQ(elementRoleWord("AXSearchField"), "Text");
    EXPECT_EQ(elementRoleWord("AXDisclosureTriangle"), "Toggle");
    EXPECT_EQ(elementRoleWord("AXWidget"), "Widget");
    EXPECT_EQ(elementRoleWord("AX"), "AX");
    EXPECT_EQ(elementRoleWord("Widget"), "Widget");

    HintElement button{.role = "AXButton", .supportsPress = true};
    EXPECT_EQ(elementSearchMetadata(button, true), (Tags{"Native", "Press"}));
    HintElement inert{.role = "AXButton"};
    EXPECT_EQ(elementSearchMetadata(inert, false), (Tags{"No label", "Native", "Click"}));
    HintElement link{.role = "AXTextField", .isWebContent = true};
    EXPECT_EQ(elementSearchMetadata(link, true), (Tags{"Web", "Click"}));
    HintElement field{.role = "AXTextField"};
    EXPECT_EQ(elementSearchMetadata(field, true), (Tags{"Native", "Focus"}));
    HintElement extra{.role = "AXMenuBarItem", .supportsPress = true, .isMenuBarExtra = true};
    EXPECT_EQ(elementSearchMetadata(extra, true), (Tags{"Menu bar", "Click"}));

    EXPECT_EQ(trimmedLabelText("  \n Save \t"), "Save");
    EXPECT_EQ(trimmedLabelText(std::string(200, 'x')).size(), 160u);
    EXPECT_EQ(trimmedLabelText(std::string(100, ' ') + std::string(170, 'y')).size(), 160u);
}

struct SearchWorld : HintWorld {
    SearchWorld() {
        ElementSetup save{.role = AXRole::button,
                          .title = "",
                          .frame = DesktopRect{150, 150, 60, 24},
                          .actions = {"AXPress"}};
        save.attributes["AXDescription"] = "  Save  ";
        ElementSetup row{.role = AXRole::row,
                         .frame = DesktopRect{150, 200, 400, 24},
                         .children = {ElementSetup{.role = AXRole::cell,
                                                   .title = "Inbox",
                                                   .frame = DesktopRect{150, 200, 200, 24}},
                                      ElementSetup{.role = AXRole::cell,
                                                   .title = "42",
                                                   .frame = DesktopRect{350, 200, 200, 24}},
                                      ElementSetup{.role = AXRole::cell,
                                                   .title = "Later",
                                                   .frame = DesktopRect{550, 200, 0, 0}},
                                      ElementSetup{.role = AXRole::cell, .title = "Never"}}};
        ElementSetup field{.role = AXRole::textField,
                           .identifier = "field",
                           .frame = DesktopRect{150, 250, 200, 24}};
        field.attributes = {{"AXFocused", false}, {"AXPlaceholderValue", "Subject"}};
        ElementSetup secret{.role = AXRole::textField,
                            .subrole = "AXSecureTextField",
                            .frame = DesktopRect{150, 300, 200, 24}};
        secret.attributes["AXValue"] = "hunter2";
        target = launch({save, row, field, secret});
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const auto& item : record->searchItems) {
            result.push_back(item.title + "|" + item.subtitle);
        }
        return result;
    }

    int target = 0;
    std::shared_ptr<SearchByLabelController> instance = std::make_shared<SearchByLabelController>();
    platform::ScopedServiceOverride<SearchByLabelController> installed{instance};
    SearchByLabelController& controller = *instance;
};

TEST(SearchByLabel, ElementsAreTitledByTheirOwnTextOrTheirDescendants) {
    SearchWorld world;
    world.controller.activate();
    world.controller.activate(); // refused while collecting
    world.env.scheduler().runUntilIdle();
    EXPECT_EQ(world.titles(), (std::vector<std::string>{"Save|Button", "Inbox 42 Later|Row",
                                                        "Subject|Text", "Text|"}));
    ASSERT_EQ(world.record->searchItems.size(), 4u);
    EXPECT_EQ(world.record->searchItems[1].metadata, (Tags{"Native", "Click"}));
    EXPECT_EQ(world.record->searchItems[3].metadata, (Tags{"No label", "Native", "Focus"}))
        << "a secure field's value is never read";
    EXPECT_EQ(world.sim->accessibilityCallCount(true), 0u);

    world.record->searchSelectionChange(&world.record->searchItems[0]);
    world.record->searchSelectionChange(nullptr);
    EXPECT_EQ(std::vector<std::string>(world.record->calls.end() - 2, world.record->calls.end()),
              (std::vector<std::string>{"indicator.show", "indicator.show none"}));
}

TEST(SearchByLabel, ChoosingAFieldFocusesItAndReturnsToTheApplication) {
    SearchWorld world;
    world.controller.activate();
    world.env.scheduler().runUntilIdle();
    ASSERT_EQ(world.record->searchItems.size(), 4u);
    world.record->searchItems[2].activate();
    world.env.scheduler().runUntilIdle();
    EXPECT_FALSE(world.controller.isActive());
    EXPECT_EQ(world.callCount("setAttributeValue", "AXFocused"), 1u);
    EXPECT_TRUE(world.postedMouseEvents().empty()) << "focused, not clicked";
    EXPECT_EQ(
        static_cast<platform::SimulatedWorkspace&>(world.sim->workspace()).activationRequests(),
        std::vector<int>{world.target});
}

TEST(SearchByLabel, AnApplicationSwitchBeforeTheResultsEndsTheSearchQuietly) {
    SearchWorld world;
    auto other = world.launch({button({100, 100, 40, 20})}, {50, 50, 300, 300},
                              std::string("org.example.other"));
    world.sim->activateApplication(world.target);
    world.controller.activate();
    world.sim->activateApplication(other);
    world.env.scheduler().runUntilIdle();
    EXPECT_FALSE(world.controller.isActive());
    EXPECT_TRUE(world.record->searchItems.empty());
    EXPECT_EQ(world.record->calls.back(), "workspace.endElementSearchRouting");
    EXPECT_TRUE(static_cast<platform::SimulatedWorkspace&>(world.sim->workspace())
                    .activationRequests()
                    .empty());
}

TEST(SearchByLabel, SlashDoesNothingWhenARequirementFails) {
    {
        SearchWorld world;
        world.env.defaults().set(TarvelloSettingsKeys::hintModeEnabled, false);
        world.controller.activate();
        EXPECT_FALSE(world.controller.isActive());
    }
    {
        SearchWorld world;
        world.sim->setAccessibilityTrusted(false);
        world.controller.activate();
        EXPECT_FALSE(world.controller.isActive());
    }
    {
        SearchWorld world;
        world.env.process().setProcessIdentifier(world.target);
        world.controller.activate();
        EXPECT_FALSE(world.controller.isActive());
    }
    {
        SearchWorld world;
        TarvelloSettings::setHintModeExcludedApplications(
            {TarvelloHintModeExcludedApplication{.bundleIdentifier = "org.example.app",
                                                 .bundlePath = "/Applications/App.app",
                                                 .displayName = "App"}});
        world.controller.activate();
        EXPECT_FALSE(world.controller.isActive());
    }
}

} // namespace
} // namespace tarvello::testing
