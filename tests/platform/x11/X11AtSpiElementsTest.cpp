#include "platform/x11/X11AtSpiElements.h"

#include <gtest/gtest.h>

namespace tarvello::testing {
namespace {

using platform::AtSpiReference;
using platform::X11AtSpiElements;

class X11AtSpiElementsTest : public ::testing::Test {
protected:
    std::uint64_t token(const std::string& path) {
        return elements.tokenOf(42, AtSpiReference{":1.7", path}, 0);
    }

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

} // namespace
} // namespace tarvello::testing
