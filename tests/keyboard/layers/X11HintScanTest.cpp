#include "platform/x11/AtSpiShowingWalk.h"
#include "platform/x11/X11TestDesktopFixture.h"

#include "keyboard/layers/HintElementActions.h"
#include "keyboard/layers/HintElementScan.h"
#include "keyboard/layers/HintGeometry.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/ScrollAreaScan.h"
#include "keyboard/layers/SearchByLabelController.h"
#include "keyboard/layers/views/HintLabelView.h"
#include "keyboard/layers/views/HintOverlay.h"
#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiVocabulary.h"
#include "platform/core/Clock.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/EventTaps.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "platform/x11/X11DesktopEvents.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace tarvello::testing {
namespace {

using namespace platform;

// Hint mode's scan over the real GTK widget factory, read through the accessibility bus.
class X11HintScan : public X11WidgetFactoryTest {
protected:
    // The scan of the window, its tree read first and the clock held while it runs: the
    // records read stay fresh and the budget does not run out.
    HintWindowElements scanWindow() {
        auto& ax = Accessibility::current();
        DesktopRect screen{0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())};
        auto frame = copyFrame(ax, window);
        auto visible = frame ? intersection(*frame, screen) : std::nullopt;
        if (!visible) {
            ADD_FAILURE() << "the window is off screen";
            return {};
        }
        copyElementsAttribute(ax, window, AXAttribute::children);
        ScopedScheduler held{std::make_shared<HeldClockScheduler>(scheduler)};
        return collectWindowElements(window, HintScanProfile::standard, HintDisplayRange::standard,
                                     *visible, screen.height);
    }

    // What a plain walk of the bus finds: showing, sensitive objects on the screen with an
    // action, and page tabs, which a person selects though they name no action. The widget
    // factory shows most controls twice, once insensitive: no label is of use on those.
    std::size_t plainWalkCount() {
        auto bus = AtSpiBus::connect(desktop->busAddress(), 5);
        auto application = bus ? bus->applicationOf(applicationPid, 5) : std::nullopt;
        if (!application) {
            ADD_FAILURE() << "the widget factory is not on the bus";
            return 0;
        }
        DesktopRect screen{0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())};
        std::size_t count = 0;
        forEachShowingAtSpiObject(*bus, *application, 20000, [&](const AtSpiNode& node) {
            auto on = node.extents && node.extents->intersectionArea(screen) > 0;
            bool usable = (!node.actions.empty() || node.roleName == "page tab") &&
                          AtSpiState::has(node.states, AtSpiState::sensitive);
            if (usable && on && node.roleName != "frame") {
                ++count;
            }
        });
        return count;
    }
};

TEST_F(X11HintScan, LabelsTheVisibleControlsOfTheWindowAndNoneOffScreenOrOnAHiddenPage) {
    auto& ax = Accessibility::current();
    DesktopRect screen{0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())};
    auto scan = scanWindow();
    auto expected = plainWalkCount();
    ASSERT_GT(expected, 20u);
    // Entries and combo boxes are labelled without an action; a few actions are structural.
    EXPECT_NEAR(double(scan.elements.size()), double(expected), 0.1 * double(expected));
    std::set<std::string> roles;
    for (const auto& hint : scan.elements) {
        roles.insert(hint.role);
        auto at = toDesktopSpace(hint.frameCocoa, screen.height);
        EXPECT_TRUE(intersection(at, screen)) << hint.role << " off screen";
        // Controls of hidden pages have no frame at all.
        EXPECT_TRUE(copyFrame(ax, hint.element)) << hint.role;
    }
    for (const char* role : {AXRole::button, AXRole::checkBox, AXRole::textField, AXRole::tab}) {
        EXPECT_TRUE(roles.count(role)) << role;
    }

    // Typing an entry's label focuses it.
    auto entry =
        std::find_if(scan.elements.begin(), scan.elements.end(),
                     [](const HintElement& hint) { return hint.role == AXRole::textField; });
    ASSERT_NE(entry, scan.elements.end());
    // The window is active first, as it is when a person types a label into it.
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    performHintElementAction(*entry, HintActionMode::defaultAction);
    EXPECT_EQ(copyElementAttribute(ax, ax.applicationElement(applicationPid),
                                   AXAttribute::focusedUIElement),
              entry->element);
}

TEST_F(X11HintScan, TypingALabelSelectsATabOrTogglesAButton) {
    auto& ax = Accessibility::current();
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    auto scan = scanWindow();
    auto valueOf = [&](const AXElement& element) {
        auto answer = ax.copyAttributeValue(element, AXAttribute::value);
        auto* number = answer.get<std::int64_t>();
        return number ? std::optional(*number) : std::nullopt;
    };
    // A tab is selected through its tab list; a toggle button is clicked where its label is.
    // (Not the header's "Menu" toggle: it opens a menu that would keep the pointer.)
    for (const char* role : {AXRole::tab, AXRole::checkBox}) {
        SCOPED_TRACE(role);
        auto hint = std::find_if(scan.elements.begin(), scan.elements.end(), [&](const auto& it) {
            return it.role == role && valueOf(it.element) == 0 &&
                   copyStringAttribute(ax, it.element, AXAttribute::title) != "Menu";
        });
        ASSERT_NE(hint, scan.elements.end());
        performHintElementAction(*hint, HintActionMode::defaultAction);
        EXPECT_TRUE(until([&] { return valueOf(hint->element) == 1; }, "the state read back"));
    }
}

TEST_F(X11HintScan, ScrollModeFindsATextViewsScrollAreaAndAWheelThereScrollsIt) {
    auto& ax = Accessibility::current();
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    std::optional<AXElement> textArea;
    std::deque<AXElement> queue{window};
    for (int visited = 0; !queue.empty() && !textArea && visited < 2000; ++visited) {
        auto element = queue.front();
        queue.pop_front();
        if (copyStringAttribute(ax, element, AXAttribute::role) == AXRole::textArea &&
            copyFrame(ax, element)) {
            textArea = element;
        }
        for (auto& child : copyElementsAttribute(ax, element, AXAttribute::children)) {
            queue.push_back(child);
        }
    }
    ASSERT_TRUE(textArea);
    std::string lines;
    for (int line = 1; line <= 300; ++line) {
        lines += "line " + std::to_string(line) + "\n";
    }
    ASSERT_EQ(ax.setAttributeValue(*textArea, AXAttribute::value, lines), AXError::success);
    auto area = copyElementAttribute(ax, *textArea, AXAttribute::parent);
    ASSERT_TRUE(area);
    ASSERT_EQ(copyStringAttribute(ax, *area, AXAttribute::role), AXRole::scrollArea);
    auto bar = copyElementAttribute(ax, *area, AXAttribute::verticalScrollBar);
    ASSERT_TRUE(bar);
    auto position = [&] {
        auto answer = ax.copyAttributeValue(*bar, AXAttribute::value);
        auto* number = answer.get<double>();
        return number ? *number : -1.0;
    };
    // The bar stands where it is written, read back as a fraction of its range, once the
    // toolkit laid the new text out.
    EXPECT_TRUE(until(
        [&] { return ax.setAttributeValue(*bar, AXAttribute::value, 0.5) == AXError::success; },
        "the bar half way down"));
    ASSERT_EQ(ax.setAttributeValue(*bar, AXAttribute::value, 0.0), AXError::success);
    EXPECT_NEAR(position(), 0.0, 1e-3);

    std::optional<ScrollModeScrollAreaSnapshot> snapshot;
    {
        ScopedScheduler held{std::make_shared<HeldClockScheduler>(scheduler)};
        snapshot = scanScrollAreas(applicationPid, false, nullptr);
    }
    ASSERT_TRUE(snapshot);
    auto areaFrame = copyFrame(ax, *area);
    ASSERT_TRUE(areaFrame);
    auto target = std::find_if(
        snapshot->targets.begin(), snapshot->targets.end(), [&](const DesktopRect& rect) {
            return rect.contains(areaFrame->center()) && areaFrame->contains(rect.center());
        });
    ASSERT_NE(target, snapshot->targets.end());

    // What scroll mode posts: lines of the wheel at the target's centre, downwards.
    auto& poster = EventPoster::current();
    ASSERT_TRUE(poster.createEventSource());
    ScrollWheelEvent wheel;
    wheel.units = ScrollEventUnit::line;
    wheel.wheelCount = 1;
    wheel.wheel1 = -5;
    wheel.location = target->center();
    EXPECT_TRUE(poster.postScrollWheelEvent(wheel));
    EXPECT_TRUE(until([&] { return position() > 0.01; }, "the text view scrolled down"));
}

// The test desktop's screen as the X server has it.
QImage screenImage(const std::string& display) {
    auto* connection = xcb_connect(display.c_str(), nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                    screen->width_in_pixels, screen->height_in_pixels, ~0u);
        if (auto* reply = xcb_get_image_reply(connection, cookie, nullptr)) {
            if (reply->depth == 24 || reply->depth == 32) {
                image = QImage(xcb_get_image_data(reply), screen->width_in_pixels,
                               screen->height_in_pixels, QImage::Format_RGB32)
                            .copy();
            }
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return image;
}

// Shows hint mode's labels for these elements, clipped to the window, as the overlay does.
void showLabels(HintOverlay& overlay, const std::vector<HintElement>& hints,
                const ScreenRect& windowFrame) {
    std::vector<ScreenRect> frames;
    std::vector<std::string> roles;
    for (const auto& hint : hints) {
        frames.push_back(hint.frameCocoa);
        roles.push_back(hint.role);
    }
    overlay.show(frames, makeHintLabels(int(frames.size()), {'a', 's', 'd', 'f', 'g'}), roles,
                 std::vector<bool>(frames.size(), false), windowFrame, std::nullopt);
}

// Saves the screen with the overlay's labels over it under the build's views.
bool savePicture(QImage screen, HintOverlay& overlay, const std::string& name) {
    if (screen.isNull() || overlay.screenPanels().empty()) {
        return false;
    }
    // A masked widget renders what its mask bounds from the image's corner.
    const auto& panel = *overlay.screenPanels()[0].panel;
    QPainter painter(&screen);
    painter.drawImage(panel.mask().isEmpty() ? QPoint() : panel.mask().boundingRect().topLeft(),
                      platform::renderWidget(*overlay.screenPanels()[0].panel, 1));
    painter.end();
    auto file = std::filesystem::path(buildDirectory()) / "views" / "keyboard-layers" / name;
    std::filesystem::create_directories(file.parent_path());
    return screen.save(QString::fromStdString(file.string()));
}

// What a person sees in hint mode over the real widget factory: the test desktop's screen with
// the labels drawn over it.
class X11HintPicture : public X11HintScan {
protected:
    static void SetUpTestSuite() {
        // The labels are widgets: the application must be a widget one from the start.
        platform::ensureApplication();
        X11HintScan::SetUpTestSuite();
    }
};

TEST_F(X11HintPicture, LabelsSitOnTheControlsOfTheRealWidgetFactory) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        GTEST_SKIP() << "another test of this run made a non-widget application";
    }
    auto& ax = Accessibility::current();
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    auto scan = scanWindow();
    ASSERT_FALSE(scan.elements.empty());
    auto screen = screenImage(desktop->display());
    ASSERT_FALSE(screen.isNull());
    auto frame = copyFrame(ax, window);
    ASSERT_TRUE(frame);
    HintOverlay overlay;
    showLabels(overlay, scan.elements, toScreenSpace(*frame, double(desktop->screenHeight())));
    ASSERT_EQ(overlay.screenPanels().size(), 1u);
    const auto& views = overlay.labelViews();
    ASSERT_EQ(views.size(), scan.elements.size());
    // Each label overlaps its control's top-left corner (the panel's space is the desktop's).
    for (std::size_t index = 0; index < views.size(); ++index) {
        const auto& hint = scan.elements[index];
        auto element = toDesktopSpace(hint.frameCocoa, double(desktop->screenHeight()));
        auto label = views[index]->geometry();
        DesktopRect at{double(label.x()), double(label.y()), double(label.width()),
                       double(label.height())};
        EXPECT_GT(at.intersectionArea(element), 0) << index << " " << hint.role;
        EXPECT_LT(std::abs(at.x - element.x), 0.5 * element.width + 1) << index;
    }
    EXPECT_TRUE(savePicture(screen, overlay, "hint-labels-widget-factory.png"));
}

// Search by label over gnome-calculator: GTK 4 places its controls relative to their window, so
// where a label lands is checked by clicking there.
inline constexpr char calculatorProgram[] = "gnome-calculator";

class X11CalculatorSearch : public X11RealApplicationTest<calculatorProgram> {
protected:
    static void SetUpTestSuite() {
        // The popover test keeps a picture of its labels: widgets.
        platform::ensureApplication();
        X11RealApplicationTest::SetUpTestSuite();
    }

    // The labelled elements of the window, as search by label lists them.
    std::vector<SearchByLabelController::CollectedItem> collectItems() {
        auto& ax = Accessibility::current();
        auto frame = copyFrame(ax, window);
        if (!frame) {
            ADD_FAILURE() << "the window has no frame";
            return {};
        }
        copyElementsAttribute(ax, window, AXAttribute::children);
        ScopedScheduler held{std::make_shared<HeldClockScheduler>(scheduler)};
        auto scan =
            collectWindowElements(window, HintScanProfile::standard, HintDisplayRange::standard,
                                  *frame, double(desktop->screenHeight()));
        return SearchByLabelController::collectLabels(std::move(scan.elements));
    }

    // The texts of the window's text views: the calculator's display among them.
    std::vector<std::string> displayTexts() {
        auto& ax = Accessibility::current();
        std::vector<std::string> texts;
        std::deque<AXElement> queue{window};
        for (int visited = 0; !queue.empty() && visited < 2000; ++visited) {
            auto element = queue.front();
            queue.pop_front();
            auto role = copyStringAttribute(ax, element, AXAttribute::role);
            if (role == AXRole::textArea || role == AXRole::textField) {
                texts.push_back(copyStringAttribute(ax, element, AXAttribute::value).value_or(""));
            }
            for (auto& child : copyElementsAttribute(ax, element, AXAttribute::children)) {
                queue.push_back(child);
            }
        }
        return texts;
    }

    bool displays(const std::string& text) {
        auto texts = displayTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // Every element of the window with this role and title, read anew.
    std::vector<AXElement> elements(const char* role, const std::string& title) {
        auto& ax = Accessibility::current();
        std::vector<AXElement> found;
        std::deque<AXElement> queue{window};
        for (int visited = 0; !queue.empty() && visited < 3000; ++visited) {
            auto element = queue.front();
            queue.pop_front();
            if (copyStringAttribute(ax, element, AXAttribute::role) == role &&
                copyStringAttribute(ax, element, AXAttribute::title) == title) {
                found.push_back(element);
            }
            for (auto& child : copyElementsAttribute(ax, element, AXAttribute::children)) {
                queue.push_back(child);
            }
        }
        return found;
    }

    // The primary menu's toggle: of the two objects GTK names after their class, the one that
    // presses.
    std::optional<AXElement> menuToggle() {
        auto& ax = Accessibility::current();
        for (const auto& button : elements(AXRole::button, "GtkMenuButton")) {
            auto actions = copyActionNames(ax, button);
            if (std::find(actions.begin(), actions.end(), AXAction::press) != actions.end()) {
                return button;
            }
        }
        return std::nullopt;
    }

    // Whether a popover menu shows: one on show is a child of its window.
    bool menuShown() {
        auto& ax = Accessibility::current();
        for (const auto& child : copyElementsAttribute(ax, window, AXAttribute::children)) {
            if (copyStringAttribute(ax, child, AXAttribute::role) == AXRole::menu &&
                copyFrame(ax, child)) {
                return true;
            }
        }
        return false;
    }

    // Read from the item itself: it leaves the window's tree as a choice closes the menu.
    static bool isChecked(const AXElement& item) {
        return copyStringAttribute(Accessibility::current(), item, "AXMenuItemMarkChar") ==
               "\u2713";
    }
};

TEST_F(X11CalculatorSearch, ButtonsAreFoundByNameWhereTheySitAndPressingThemComputes) {
    auto& ax = Accessibility::current();
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    auto items = collectItems();
    auto windowFrame = copyFrame(ax, window);
    ASSERT_TRUE(windowFrame);
    auto find = [&](const std::string& name) -> const HintElement* {
        for (const auto& item : items) {
            auto label = item.label.value_or("");
            if (label.substr(0, label.find(' ')) == name) {
                return &item.element;
            }
        }
        ADD_FAILURE() << "no button \"" << name << "\" among " << items.size() << " labels";
        return nullptr;
    };
    for (const char* name : {"7", "+", "8", "=", "\u00d7", "2"}) {
        auto* hint = find(name);
        ASSERT_TRUE(hint);
        auto frame = copyFrame(ax, hint->element);
        ASSERT_TRUE(frame) << name;
        EXPECT_TRUE(windowFrame->contains(frame->center())) << name;
        // The hit test there finds the button or its text.
        auto hit = ax.elementAtPosition(ax.applicationElement(applicationPid),
                                        float(hint->axCenter.x), float(hint->axCenter.y));
        ASSERT_EQ(hit.error, AXError::success) << name;
        EXPECT_TRUE(hit.element == hint->element ||
                    copyElementAttribute(ax, hit.element, AXAttribute::parent) == hint->element)
            << name;
    }

    // A click at each label's centre lands on its button; the display changes before the next,
    // so that two clicks are never taken for a double click.
    auto changed = [&](const std::vector<std::string>& before, const std::string& what) {
        return until([&] { return displayTexts() != before; }, what);
    };
    for (const char* name : {"7", "+", "8", "="}) {
        auto before = displayTexts();
        ASSERT_TRUE(postCommandClick(0, find(name)->axCenter)) << name;
        ASSERT_TRUE(changed(before, std::string("clicked ") + name));
    }
    // The first change after "=" need not be the sum yet.
    EXPECT_TRUE(until([&] { return displays("15"); }, "the display showing 15"));

    // Choosing a search result presses the button over the bus.
    for (const char* name : {"\u00d7", "2", "="}) {
        auto before = displayTexts();
        performHintElementAction(*find(name), HintActionMode::defaultAction);
        ASSERT_TRUE(changed(before, std::string("pressed ") + name));
    }
    EXPECT_TRUE(until([&] { return displays("30"); }, "the display showing 30"));
}

// GTK 4 shows a popover menu on a surface of its own but places its items from where the menu
// button sits: a click at an item's frame must land on that item.
TEST_F(X11CalculatorSearch, AClickOnAnItemOfAnOpenPopoverMenuChoosesThatItem) {
    auto& ax = Accessibility::current();
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    auto toggle = menuToggle();
    ASSERT_TRUE(toggle);
    // Whether `condition` comes to hold within a few seconds; not a failure by itself.
    auto within = [&](const std::function<bool()>& condition) {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= giveUp) {
                return false;
            }
            scheduler->runDueMainWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    auto closeMenu = [&] {
        if (menuShown()) {
            ax.performAction(*toggle, AXAction::press);
        }
        return until([&] { return !menuShown(); }, "the menu closed");
    };
    // One try: opens the menu, clicks the item at its frame and tells whether it was chosen.
    auto tryChoosing = [&](const std::string& item) {
        if (!closeMenu() || ax.performAction(*toggle, AXAction::press) != AXError::success ||
            !until([&] { return menuShown(); }, "the menu open")) {
            return false;
        }
        std::optional<AXElement> target;
        std::optional<DesktopRect> frame;
        within([&] {
            auto items = elements("AXMenuItem", item);
            target = items.empty() ? std::nullopt : std::optional(items.front());
            frame = target ? copyFrame(ax, *target) : std::nullopt;
            return frame.has_value();
        });
        // A choice closes the menu; the toggle pressed before it closed would open it again.
        return frame && postCommandClick(0, frame->center()) &&
               within([&] { return isChecked(*target); }) &&
               until([&] { return !menuShown(); }, "the menu closed by the choice");
    };
    // A loaded machine may show the menu before it takes clicks: a try that misses is made
    // again, at the frame read anew. Placed wrong, every click misses.
    auto chooseByClick = [&](const std::string& item) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (tryChoosing(item)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(chooseByClick("Fixed"));
    // Back as it was.
    EXPECT_TRUE(chooseByClick("Automatic"));
    EXPECT_TRUE(closeMenu());
}

// A popover menu that does not fit below its button on the screen opens above it, past its
// window's top edge, where none of the application's windows lies: a hit test on an item there
// finds that item.
TEST_F(X11CalculatorSearch, AHitTestOnAPopoverPastItsWindowsEdgeFindsItsItem) {
    auto& ax = Accessibility::current();
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    auto toggle = menuToggle();
    auto before = copyFrame(ax, window);
    ASSERT_TRUE(toggle && before);
    // Near the screen's bottom, and back where it was after, after a failure too.
    struct PlacedBack {
        AXElement window;
        DesktopPoint place;
        ~PlacedBack() {
            Accessibility::current().setAttributeValue(window, AXAttribute::position, place);
        }
    } placedBack{window, {before->x, before->y}};
    const double low = desktop->screenHeight() - 120.0;
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::position, DesktopPoint{before->x, low}),
              AXError::success);
    std::optional<DesktopRect> moved;
    ASSERT_TRUE(until(
        [&] {
            moved = copyFrame(ax, window);
            return moved && std::abs(moved->y - before->y) > 100;
        },
        "the window moved down"));

    ASSERT_EQ(ax.performAction(*toggle, AXAction::press), AXError::success);
    // An item whose frame lies wholly above the window.
    std::optional<AXElement> item;
    std::optional<DesktopRect> frame;
    ASSERT_TRUE(until(
        [&] {
            for (const char* title : {"New Window", "Automatic", "Fixed"}) {
                auto items = elements("AXMenuItem", title);
                frame = items.empty() ? std::nullopt : copyFrame(ax, items.front());
                moved = copyFrame(ax, window);
                if (frame && moved && frame->y + frame->height < moved->y) {
                    item = items.front();
                    return true;
                }
            }
            return false;
        },
        "an item of the menu above the window"));
    auto hit = ax.elementAtPosition(ax.applicationElement(applicationPid), float(frame->center().x),
                                    float(frame->center().y));
    ASSERT_EQ(hit.error, AXError::success);
    EXPECT_TRUE(hit.element == *item ||
                copyElementAttribute(ax, hit.element, AXAttribute::parent) == *item)
        << copyStringAttribute(ax, hit.element, AXAttribute::role).value_or("");

    ASSERT_EQ(ax.performAction(*toggle, AXAction::press), AXError::success);
    EXPECT_TRUE(until([&] { return !menuShown(); }, "the menu closed"));
}

// GTK 4 tells a popover menu's opening only by the expanded state of the button it hangs from,
// a small button whose frame would hide the popover's items from a scan: hint mode labels them
// where the popover shows, not what the popover covers, and typing an item's label chooses it.
TEST_F(X11CalculatorSearch, AnOpenPopoverMenuIsToldAndHintModeLabelsAndChoosesItsItems) {
    auto& ax = Accessibility::current();
    ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
    auto toggle = menuToggle();
    ASSERT_TRUE(toggle);
    std::vector<std::pair<AXElement, std::string>> heard;
    // Applications tell their changes only while someone subscribed to them.
    auto events = ax.subscribeToEvents(applicationPid, AXEventKind::menus);
    auto created = ax.createObserver(applicationPid, [](AXObserver&, const AXElement& element,
                                                        const std::string& name, void* refcon) {
        static_cast<decltype(heard)*>(refcon)->emplace_back(element, name);
    });
    ASSERT_EQ(created.error, AXError::success);
    ASSERT_EQ(created.observer->addNotification(ax.applicationElement(applicationPid),
                                                "AXMenuOpened", &heard),
              AXError::success);
    created.observer->addRunLoopSourceToMainRunLoop();
    ASSERT_EQ(ax.performAction(*toggle, AXAction::press), AXError::success);
    ASSERT_TRUE(until([&] { return !heard.empty(); }, "the menu's opening told"));
    const auto menu = heard.front().first;
    EXPECT_EQ(copyStringAttribute(ax, menu, AXAttribute::role), AXRole::menu);
    // The menu has a frame while its surface shows.
    auto shows = [&] { return copyFrame(ax, menu).has_value(); };
    ASSERT_TRUE(until(shows, "the menu on show"));

    // The scan as hint mode runs it, hit tests for what lies on top included.
    const DesktopRect screen{0, 0, double(desktop->screenWidth()), double(desktop->screenHeight())};
    std::vector<HintElement> hints;
    auto titled = [&](const std::string& title) {
        return std::find_if(hints.begin(), hints.end(), [&](const HintElement& hint) {
            return copyStringAttribute(ax, hint.element, AXAttribute::title) == title;
        });
    };
    ASSERT_TRUE(until(
        [&] {
            ScopedScheduler held{std::make_shared<HeldClockScheduler>(scheduler)};
            hints = scanApplicationElements(applicationPid, HintDisplayRange::standard,
                                            screen.height, screen);
            return titled("Fixed") != hints.end();
        },
        "the menu's items labelled"));
    auto menuFrame = copyFrame(ax, menu);
    ASSERT_TRUE(menuFrame);
    for (const char* item : {"Automatic", "Fixed", "Scientific", "Engineering"}) {
        EXPECT_NE(titled(item), hints.end()) << item;
    }
    for (const auto& hint : hints) {
        auto at = toDesktopSpace(hint.frameCocoa, screen.height);
        // The calculator's keys under the menu are covered: no label.
        if (menuFrame->contains(at.center())) {
            EXPECT_EQ(hint.role, "AXMenuItem")
                << copyStringAttribute(ax, hint.element, AXAttribute::title).value_or("");
        }
    }

    // What a person sees: the labels over the open menu.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        auto windowFrame = copyFrame(ax, window);
        ASSERT_TRUE(windowFrame);
        HintOverlay overlay;
        showLabels(overlay, hints, toScreenSpace(*windowFrame, screen.height));
        EXPECT_TRUE(
            savePicture(screenImage(desktop->display()), overlay, "hint-labels-popover-menu.png"));
    }

    // A typed label presses the item over the bus; the choice is read back (the item leaves
    // the window's tree as the choice closes the menu).
    const auto fixed = titled("Fixed")->element;
    performHintElementAction(*titled("Fixed"), HintActionMode::defaultAction);
    EXPECT_TRUE(until([&] { return isChecked(fixed); }, "Fixed chosen"));
    // Back as it was. A choice closes the menu; the toggle pressed before it closed would open
    // it again.
    ASSERT_TRUE(until([&] { return !shows(); }, "the menu closed by the choice"));
    ASSERT_EQ(ax.performAction(*toggle, AXAction::press), AXError::success);
    std::vector<AXElement> automatic;
    ASSERT_TRUE(until(
        [&] {
            automatic = elements("AXMenuItem", "Automatic");
            return shows() && !automatic.empty() && copyFrame(ax, automatic.front());
        },
        "Automatic on show"));
    EXPECT_EQ(ax.performAction(automatic.front(), AXAction::press), AXError::success);
    EXPECT_TRUE(until([&] { return isChecked(automatic.front()); }, "Automatic chosen"));
    EXPECT_TRUE(until([&] { return !shows(); }, "the menu closed by the choice"));
}

} // namespace
} // namespace tarvello::testing
