#include "platform/x11/AtSpiShowingWalk.h"
#include "platform/x11/LargeGtkWindow.h"
#include "platform/x11/X11TestDesktopFixture.h"

#include "keyboard/layers/HintElementScan.h"
#include "keyboard/layers/HintGeometry.h"
#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiShowingTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

    void expectEveryVisibleButtonLabelled(bool tallFirstRow);

    TemporaryFolder folder;
    std::optional<LargeGtkWindow> window;
};

// A window of 600 rows of buttons and labels (about 12,000 objects, twice the nodes a window's
// tree is read up to), a few dozen rows of which show: the scan reads what shows and labels every
// button a person sees there, and none of a row scrolled away. Rows of one height let the rows in
// sight be told from the list's size; a tall first row leaves that guess wrong, and the rows
// that show are looked for one by one.
TEST_F(X11AtSpiShowing, AWindowOfManyRowsHasEveryVisibleButtonLabelledAndNoHiddenOne) {
    expectEveryVisibleButtonLabelled(false);
}

TEST_F(X11AtSpiShowing, RowsOfDifferentHeightsHaveEveryVisibleButtonLabelledAndNoHiddenOne) {
    expectEveryVisibleButtonLabelled(true);
}

void X11AtSpiShowing::expectEveryVisibleButtonLabelled(bool tallFirstRow) {
    window = LargeGtkWindow::show(*desktop, folder.path(), 600, tallFirstRow);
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

// What the scan reads of each object on show, asked in bulk (a name and a child count in one
// answer, role names alongside the next level's requests), is what asking each object alone
// gives: on GTK, which answers all of an object's properties at once and numbers its roles, and
// on an application that does neither, each on a connection that knows no role name yet.
TEST_F(X11AtSpiShowing, ObjectsReadInBulkHaveTheRolesAndNamesTheyHaveAlone) {
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {{"gtk3-widget-factory", {}},
                          {TARVELLO_FAKE_ACCESSIBLE_APPLICATION, {"--nodes", "30"}}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.program);
        auto pid = desktop->launch(test.program, test.arguments);
        ASSERT_TRUE(pid);
        std::shared_ptr<AtSpiBus> bus;
        std::optional<AtSpiShowingTree> tree;
        auto read = [&] {
            bus = AtSpiBus::connect(desktop->busAddress(), 10);
            auto application = bus ? bus->applicationOf(*pid, 10) : std::nullopt;
            tree = application ? readAtSpiShowingTree(*bus, *application, 6000, 10) : std::nullopt;
            return tree && tree->objects.size() > 20;
        };
        EXPECT_TRUE(desktop->waitForWindow(*pid) && until(read, "the objects on show"));
        std::vector<AtSpiReference> objects;
        for (std::size_t at = 1; tree && at < tree->objects.size(); ++at) {
            objects.push_back(tree->objects[at].reference);
        }
        auto alone = bus ? readAtSpiNodes(*bus, objects, 10) : std::vector<AtSpiNodeRead>{};
        for (std::size_t at = 0; at < alone.size(); ++at) {
            const auto& bulk = tree->objects[at + 1].node;
            ASSERT_TRUE(alone[at].node);
            EXPECT_FALSE(bulk.roleName.empty());
            EXPECT_EQ(bulk.roleName, alone[at].node->roleName) << alone[at].node->name;
            EXPECT_EQ(bulk.name, alone[at].node->name);
        }
        desktop->stop(*pid);
    }
}

} // namespace
} // namespace tarvello::testing
