#include "platform/x11/X11TestDesktopFixture.h"

#include <xcb/xcb.h>

#include <deque>
#include <optional>

namespace tarvello::testing {
namespace {

using namespace platform;

// The widget factory's focused element while another client holds the keyboard, as a keyboard
// layer of the program does: GTK hears the grab as a loss of focus.
class X11FocusUnderGrab : public X11WidgetFactoryTest {
protected:
    static Accessibility& ax() { return Accessibility::current(); }

    std::optional<AXElement> textView() {
        std::deque<AXElement> queue{window};
        for (int visited = 0; !queue.empty() && visited < 3000; ++visited) {
            auto element = queue.front();
            queue.pop_front();
            if (copyStringAttribute(ax(), element, AXAttribute::role) == AXRole::textArea &&
                copyFrame(ax(), element)) {
                return element;
            }
            for (auto& child : copyElementsAttribute(ax(), element, AXAttribute::children)) {
                queue.push_back(child);
            }
        }
        return std::nullopt;
    }
    std::optional<AXElement> focusedElement() {
        return copyElementAttribute(ax(), ax().applicationElement(applicationPid),
                                    AXAttribute::focusedUIElement);
    }
};

TEST_F(X11FocusUnderGrab, TheElementLastFocusedStaysTheFocusedOneWhileTheKeyboardIsHeld) {
    auto view = textView();
    ASSERT_TRUE(view);
    ax().setMessagingTimeout(*view, 30);
    ASSERT_EQ(ax().setAttributeValue(*view, AXAttribute::focused, true), AXError::success);
    ASSERT_TRUE(until([&] { return focusedElement() == *view; }, "the text view focused"));

    auto* other = xcb_connect(desktop->display().c_str(), nullptr);
    auto root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    auto* grab =
        xcb_grab_keyboard_reply(other,
                                xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    bool grabbed = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    EXPECT_TRUE(grabbed);
    // The toolkit takes the focused state off the view once it hears of the grab: the view stays
    // the answer all the while.
    auto state = [&] {
        auto focused = ax().copyAttributeValue(*view, AXAttribute::focused);
        return focused.get<bool>() && *focused.get<bool>();
    };
    EXPECT_TRUE(until([&] { return !state(); }, "the toolkit's focus taken by the grab"));
    EXPECT_EQ(focusedElement(), *view);

    xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);
    EXPECT_TRUE(until(state, "the toolkit's focus back"));
    EXPECT_EQ(focusedElement(), *view);
}

} // namespace
} // namespace tarvello::testing
