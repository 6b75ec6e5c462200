#include "platform/x11/X11AtSpiElements.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tarvello::testing {
namespace {

using platform::AtSpiNode;
using platform::AtSpiReference;
using platform::X11AtSpiElements;

class X11AtSpiElementsTest : public ::testing::Test {
protected:
    std::uint64_t token(const std::string& path) {
        return elements.tokenOf(42, AtSpiReference{":1.7", path}, 0);
    }

    double now() { return env.scheduler().uptime(); }

    // A scan of a window as the reads of a hint scan keep it: a list of `rows` rows, each a button
    // and a label, read whole, and the rows in sight read as showing. The toolkit remakes the rows
    // each time with new objects, as GTK does; `generation` names them.
    std::vector<std::uint64_t> keepScan(int generation, int rows) {
        const auto moment = now();
        const auto frame = token("/frame");
        const auto list = token("/list");
        std::vector<std::uint64_t> rowTokens;
        std::vector<std::uint64_t> shown;
        for (int row = 0; row < rows; ++row) {
            auto path = "/" + std::to_string(generation) + "/row/" + std::to_string(row);
            auto rowToken = token(path);
            auto button = token(path + "/button");
            auto label = token(path + "/label");
            elements.keepChildren(rowToken, {button, label}, moment);
            elements.keepNode(rowToken, AtSpiNode{}, moment);
            elements.keepNode(button, AtSpiNode{}, moment);
            elements.keepNode(label, AtSpiNode{}, moment);
            rowTokens.push_back(rowToken);
            if (row < 40) {
                elements.keepShownChildren(rowToken, {button, label}, moment);
                shown.push_back(rowToken);
            }
        }
        elements.keepChildren(frame, {list}, moment);
        elements.keepChildren(list, rowTokens, moment);
        elements.keepShownChildren(frame, {list}, moment);
        elements.keepShownChildren(list, shown, moment);
        return rowTokens;
    }

    TestEnvironment env;
    X11AtSpiElements elements;
};

// A parent known from the children read a moment ago saves asking the bus; a list that is old
// or no longer names the child knows nothing of it.
TEST_F(X11AtSpiElementsTest, AParentIsKnownWhileItsFreshChildrenListTheChild) {
    const auto box = token("/box");
    const auto panel = token("/panel");
    const auto button = token("/button");
    EXPECT_EQ(elements.freshParent(button, 10, 0.5), std::nullopt);

    elements.keepChildren(box, {button, token("/label")}, 10);
    EXPECT_EQ(elements.freshParent(button, 10.4, 0.5), box);
    EXPECT_EQ(elements.freshParent(button, 10.6, 0.5), std::nullopt);

    // Moved: the last list that names it tells.
    elements.keepChildren(panel, {button}, 11);
    EXPECT_EQ(elements.freshParent(button, 11.1, 0.5), panel);

    // Taken out of its parent, read again: no parent is guessed from the box's older list.
    elements.keepChildren(panel, {}, 11.2);
    EXPECT_EQ(elements.freshParent(button, 11.3, 0.5), std::nullopt);

    // Forgotten with its parent's record.
    elements.keepChildren(box, {button}, 12);
    elements.forgetNode(box);
    EXPECT_EQ(elements.freshParent(button, 12.1, 0.5), std::nullopt);
}

// A session of hint scans, one every few seconds over a window whose rows are remade each time,
// keeps what the last minute's scans found: what is kept stops growing. An element a layer
// handed out still answers when chosen, and one the layer goes on using stays; one nothing
// asked about for long goes, and its token names nothing from then on.
TEST_F(X11AtSpiElementsTest, ScansOfRemadeRowsKeepWhatIsKeptFromGrowing) {
    constexpr int scans = 200;
    constexpr int rows = 100;
    constexpr double between = 5;
    std::vector<X11AtSpiElements::Sizes> sizes;
    const auto used = keepScan(0, rows).front();
    std::uint64_t firstRow = 0;
    std::uint64_t chosen = 0;
    double lastUse = now();
    for (int scan = 1; scan <= scans; ++scan) {
        env.scheduler().advance(between);
        auto found = keepScan(scan, rows);
        firstRow = scan == 1 ? found.front() : firstRow;
        if (scan == 150) {
            chosen = found[7];
        }
        // A layer reading its element now and then.
        if (now() - lastUse >= 45) {
            EXPECT_TRUE(elements.entry(used)) << "scan " << scan;
            lastUse = now();
        }
        // Chosen after fifty seconds of other scans.
        if (scan == 160) {
            auto entry = elements.entry(chosen);
            ASSERT_TRUE(entry);
            EXPECT_EQ(entry->object.path, "/150/row/7");
        }
        sizes.push_back(elements.sizes());
    }
    auto largest = [&](auto field, std::size_t from, std::size_t to) {
        std::size_t most = 0;
        for (auto at = from; at < to; ++at) {
            most = std::max(most, sizes[at].*field);
        }
        return most;
    };
    // The second hundred scans keep no more than the first did, give or take one scan.
    using Sizes = X11AtSpiElements::Sizes;
    const std::size_t perScan = 3 * rows + 2;
    for (auto field : {&Sizes::elements, &Sizes::records, &Sizes::childLists, &Sizes::parents,
                       &Sizes::shownLists, &Sizes::shownParents}) {
        EXPECT_LE(largest(field, scans / 2, scans), largest(field, 0, scans / 2) + perScan);
    }
    // A minute and a half of scans at most, not two hundred.
    EXPECT_LE(sizes.back().elements, 20 * perScan);
    EXPECT_LE(sizes.back().parents, 20 * 3 * rows);
    EXPECT_TRUE(elements.entry(used));
    EXPECT_FALSE(elements.entry(firstRow));
    const auto again = token("/1/row/0");
    EXPECT_NE(again, firstRow);
    EXPECT_FALSE(elements.entry(firstRow));
}

// A client flooding the bus with new objects all at once leaves the table at its bound; the
// newest stay.
TEST_F(X11AtSpiElementsTest, AFloodOfNewObjectsIsBounded) {
    const auto first = token("/flood/first");
    std::uint64_t last = 0;
    for (std::size_t object = 0; object < X11AtSpiElements::mostElements; ++object) {
        last = token("/flood/" + std::to_string(object));
    }
    EXPECT_LE(elements.sizes().elements, X11AtSpiElements::mostElements);
    EXPECT_FALSE(elements.entry(first));
    EXPECT_TRUE(elements.entry(last));
}

} // namespace
} // namespace tarvello::testing
