#include "platform/x11/X11TestDesktopFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::testing {
namespace {

using namespace platform;

class X11AtSpiBusRestart : public X11DesktopTest {
protected:
    std::size_t logged(std::string_view fragment) const {
        auto lines = log.lines();
        return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.find(fragment) != std::string::npos;
        }));
    }

    // The controls of an application's first window; empty while the bus does not list them.
    std::vector<AXElement> controlsOf(int pid, std::uint32_t window) {
        return copyElementsAttribute(Accessibility::current(),
                                     AXElement(pid, X11Element::window(window)),
                                     AXAttribute::children);
    }
};

// The desktop restarts its accessibility bus: the connection to the old one is let go, the new
// one the session names is found and trust read from it, one log line each way, and trust is
// never refused meanwhile (a refusal stops everything that needs it until the user acts).
TEST_F(X11AtSpiBusRestart, TheBusTheSessionNamesNextIsUsedAndTrustIsNeverRefusedMeanwhile) {
    auto& ax = Accessibility::current();
    ASSERT_TRUE(until([&] { return ax.processTrust(false) == true; }, "trust on the first bus"));

    ASSERT_TRUE(desktop->restartAccessibilityBus());
    auto restarted = std::chrono::steady_clock::now();
    std::vector<std::optional<bool>> answers;
    ASSERT_TRUE(until(
        [&] {
            answers.push_back(ax.processTrust(false));
            return answers.back() == true && logged("the accessibility bus answers again") > 0;
        },
        "trust read from the new bus"));
    auto took = std::chrono::steady_clock::now() - restarted;
    EXPECT_EQ(std::count(answers.begin(), answers.end(), std::optional(false)), 0);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(logged("the accessibility bus hung up"), 1u);
    EXPECT_EQ(logged("the accessibility bus answers again"), 1u);

    // An application on the new bus is reached through it.
    auto pid = desktop->launch("gtk3-widget-factory", {});
    ASSERT_TRUE(pid);
    auto window = desktop->waitForWindow(*pid);
    ASSERT_TRUE(window);
    EXPECT_TRUE(until([&] { return !controlsOf(*pid, *window).empty(); }, "the new controls"));
    desktop->stop(*pid);
}

} // namespace
} // namespace tarvello::testing
