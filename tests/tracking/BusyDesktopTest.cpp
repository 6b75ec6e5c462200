#include "tracking/BusyDesktop.h"
#include "platform/desktop/Accessibility.h"
#include "support/TestEnvironment.h"
#include "tracking/ApplicationWindowFetch.h"
#include "tracking/OwnWindows.h"
#include "tracking/TrackingTestSupport.h"

#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::platform;
using tarvello::testing::BusyDesktop;
using tarvello::testing::RecordingWindowOwner;
using tarvello::testing::ScopedTrackingModel;
using tarvello::testing::TestEnvironment;

namespace {

std::optional<std::uint32_t> windowAttribute(const AXElement& application, const char* attribute) {
    auto& accessibility = Accessibility::current();
    auto element = accessibility.copyAttributeValue(application, attribute).element();
    auto number = element ? accessibility.windowNumber(*element) : AXWindowNumberResult{};
    return element && number.error == AXError::success && number.windowNumber
               ? std::optional(number.windowNumber)
               : std::nullopt;
}

class BusyDesktopTest : public ::testing::Test {
protected:
    // Builds the windows of every application from one fetch each, as the window refresh does,
    // and flags the focused application's focused window.
    void loadWindowModel() {
        auto& accessibility = Accessibility::current();
        for (const auto& running : Workspace::current().runningApplications()) {
            auto owner = std::make_shared<RecordingWindowOwner>(running);
            auto pid = running->processIdentifier();
            auto element = accessibility.applicationElement(pid);
            owner->focused = running->isActive();
            owner->focusedID = windowAttribute(element, "AXFocusedWindow");
            owner->mainID = windowAttribute(element, "AXMainWindow");
            auto allowed = pid == BusyDesktop::ownProcessIdentifier
                               ? std::optional(ownVisibleWindowNumbers())
                               : std::nullopt;
            auto result = fetchApplicationWindowSnapshots(element, pid, {}, allowed);
            for (const auto& snapshot :
                 result ? result->snapshots : std::vector<ApplicationWindowSnapshot>{}) {
                auto window =
                    Window::make(owner, snapshot.id, snapshot.axUIElement, snapshot.title);
                window->applySpaces(snapshot.spaceIDs, snapshot.spacesResolvedAt);
                window->bootstrapRefresh();
                owner->insert(window);
            }
            owners.push_back(owner);
        }
        env.scheduler().runUntilIdle();
        for (const auto& owner : owners) {
            auto focused = owner->focused && owner->focusedID
                               ? owner->windows.storage.find(*owner->focusedID)
                               : owner->windows.storage.end();
            if (focused != owner->windows.storage.end()) {
                focused->second->setFocused(true);
            }
        }
    }

    TestEnvironment env;
    ScopedTrackingModel model;
    BusyDesktop fixture;
    ScopedDesktop installed{fixture.desktop};
    platform::ScopedServiceOverride<OwnWindowRegistry> installedRegistry{
        fixture.ownWindowRegistry()};
    std::vector<std::shared_ptr<RecordingWindowOwner>> owners;
};

TEST_F(BusyDesktopTest, TheWindowModelFollowsTheTimelineToEveryCheckpoint) {
    ASSERT_TRUE(fixture.desktop) << fixture.error;
    loadWindowModel();
    auto start = env.scheduler().uptime();
    fixture.desktop->startTimeline();
    for (const auto& checkpoint : fixture.checkpoints) {
        env.scheduler().advance(start + checkpoint.at - env.scheduler().uptime());
        env.scheduler().runUntilIdle();
        auto difference = BusyDesktop::firstDifference(checkpoint);
        ASSERT_FALSE(difference) << *difference;
    }
    EXPECT_TRUE(fixture.desktop->timelineFailures().empty());
}

} // namespace
