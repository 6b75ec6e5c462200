#include "launcher/panel/views/LauncherSearchField.h"

#include "LauncherViewTestSupport.h"
#include "platform/ui/Fonts.h"

#include <gtest/gtest.h>

using namespace tarvello;
namespace support = tarvello::testing;
using Cell = LauncherCenteredSearchFieldCell;

namespace {

class LauncherSearchFieldTest : public ::testing::Test, protected support::LauncherViewFixture {};

TEST_F(LauncherSearchFieldTest, AnEmptyFieldIsMeasuredLikeOneLineOfText) {
    const QFont font = platform::qFont(platform::systemFont(14, platform::FontWeight::medium));
    const double line = Cell::textHeight(font, "Ag");
    EXPECT_GT(line, 14);
    EXPECT_EQ(line, std::ceil(line)) << "whole points";
    EXPECT_EQ(Cell::textHeight(font, ""), line);
    EXPECT_EQ(Cell::textHeight(font, "x"), line);
}

TEST_F(LauncherSearchFieldTest, TheTextFrameIsInsetEquallyAndDroppedHalfAPoint) {
    EXPECT_EQ(Cell::centeredTextFrame(QRectF(4, 0, 100, 22), 17), QRectF(4, 2.5, 100, 18));
    // Text as tall as the field, or taller: no inset, only the drop.
    EXPECT_EQ(Cell::centeredTextFrame(QRectF(4, 0, 100, 22), 22), QRectF(4, 0.5, 100, 22));
    EXPECT_EQ(Cell::centeredTextFrame(QRectF(4, 0, 100, 22), 30), QRectF(4, 0.5, 100, 22));
}

TEST_F(LauncherSearchFieldTest, TheMouseDownHookRunsBeforeTheFieldTakesTheFocus) {
    QWidget window;
    auto* field = new LauncherSearchField(&window);
    field->setGeometry(0, 0, 200, 22);
    window.show();
    std::vector<bool> focusedAtHook;
    field->onMouseDown = [&] { focusedAtHook.push_back(window.focusWidget() == field); };
    support::click(*field, {20, 11});
    EXPECT_EQ(focusedAtHook, std::vector<bool>{false});
    EXPECT_EQ(window.focusWidget(), field);

    LauncherSearchField plain;
    support::click(plain, {5, 5}); // no hook: an ordinary field
    SUCCEED();
}

} // namespace
