#include "platform/x11/AtSpiShowingWalk.h"
#include "platform/x11/LargeGtkWindow.h"
#include "platform/x11/X11TestDesktopFixture.h"

#include "keyboard/layers/HintElementScan.h"
#include "keyboard/layers/HintGeometry.h"
#include "platform/atspi/AtSpiBus.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarvello::testing {
namespace {

using namespace platform;

class X11AtSpiShowing : public X11DesktopTest {
protected:
    void TearDown() override {
        if (window) {
            desktop->stop(window->processIdentifier);
        }
        X11DesktopTest::TearDown();
    }

    TemporaryFolder folder;
    std::optional<LargeGtkWindow> window;
};

// A window of 600 rows of buttons and labels (about 12,000 objects, twice the nodes a window's
// tree is read up to), a few dozen rows of which show: the scan reads what shows and labels every
// button a person sees there, and none of a row scrolled away.
TEST_F(X11AtSpiShowing, AWindowOfManyRowsHasEveryVisibleButtonLabelledAndNoHiddenOne) {
    window = LargeGtkWindow::show(*desktop, folder.path(), 600);
    ASSERT_TRUE(window);
    auto& ax = Accessibility::current();
    AXElement element(window->processIdentifier, X11Element::window(window->window));
    ASSERT_TRUE(
        until([&] { return !copyElementsAttribute(ax, element, AXAttribute::children).empty(); },
              "the window's controls"));
    DesktopRect screen{0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())};
    auto frame = copyFrame(ax, element);
    ASSERT_TRUE(frame);
    auto visible = intersection(*frame, screen);
    ASSERT_TRUE(visible);

    // What a screen reader finds showing, read on a connection of the test's own.
    auto bus = AtSpiBus::connect(desktop->busAddress(), 10);
    ASSERT_TRUE(bus);
    auto application = bus->applicationOf(window->processIdentifier, 10);
    ASSERT_TRUE(application);
    auto inside = [&](const DesktopRect& rect) {
        return rect.x >= visible->x && rect.y >= visible->y &&
               rect.x + rect.width <= visible->x + visible->width &&
               rect.y + rect.height <= visible->y + visible->height;
    };
    std::set<std::string> seen;
    forEachShowingAtSpiObject(*bus, *application, 20000, [&](const AtSpiNode& node) {
        if (node.roleName == "push button" && node.extents && inside(*node.extents)) {
            seen.insert(node.name);
        }
    });
    ASSERT_GE(seen.size(), 10u);

    HintWindowElements scan;
    {
        // The time budget is the bench's business.
        ScopedScheduler held(std::make_shared<HeldClockScheduler>(scheduler));
        scan = collectWindowElements(element, HintScanProfile::standard, HintDisplayRange::standard,
                                     *visible, screen.height);
    }
    std::set<std::string> labelled;
    for (const auto& hint : scan.elements) {
        if (hint.role == AXRole::button) {
            labelled.insert(copyStringAttribute(ax, hint.element, AXAttribute::title).value_or(""));
        }
    }
    for (const auto& name : seen) {
        EXPECT_TRUE(labelled.count(name)) << name << " is not labelled";
    }
    // The rows that show come first; the last of the list is far out of sight.
    EXPECT_FALSE(labelled.count("b599.0"));
    EXPECT_LE(labelled.size(), seen.size() + 2 * LargeGtkWindow::columns);
}

} // namespace
} // namespace tarvello::testing
