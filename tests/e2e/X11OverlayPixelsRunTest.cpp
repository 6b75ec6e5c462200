#include "platform/x11/AtSpiShowingWalk.h"

#include "X11SessionProgram.h"

#include <QImage>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tarvello::testing {
namespace {
// Its own names: the folder's files are compiled in batches.
namespace overlay_pixels {

// A window of the program the window manager does not manage (a menu, a pop-up), in root pixels.
struct Surface {
    std::uint32_t window = 0;
    QRect frame;
};

std::vector<Surface> popupSurfaces(const TestDesktop& desktop, int processIdentifier) {
    std::vector<Surface> surfaces;
    auto* xcb = xcb_connect(desktop.display().c_str(), nullptr);
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        return surfaces;
    }
    auto root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    auto* pidName = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, 11, "_NET_WM_PID"), nullptr);
    auto* tree = xcb_query_tree_reply(xcb, xcb_query_tree(xcb, root), nullptr);
    if (tree && pidName) {
        auto* children = xcb_query_tree_children(tree);
        for (int index = 0; index < xcb_query_tree_children_length(tree); ++index) {
            auto window = children[index];
            auto* attributes = xcb_get_window_attributes_reply(
                xcb, xcb_get_window_attributes(xcb, window), nullptr);
            auto* pid = xcb_get_property_reply(
                xcb, xcb_get_property(xcb, 0, window, pidName->atom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr);
            auto* geometry = xcb_get_geometry_reply(xcb, xcb_get_geometry(xcb, window), nullptr);
            bool ours = pid && xcb_get_property_value_length(pid) == 4 &&
                        *static_cast<const std::uint32_t*>(xcb_get_property_value(pid)) ==
                            std::uint32_t(processIdentifier);
            if (ours && attributes && geometry && attributes->override_redirect &&
                attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                surfaces.push_back(
                    {window, QRect(geometry->x, geometry->y, geometry->width, geometry->height)});
            }
            std::free(attributes);
            std::free(pid);
            std::free(geometry);
        }
    }
    std::free(tree);
    std::free(pidName);
    xcb_disconnect(xcb);
    return surfaces;
}

// The share of the pixels of `area` that differ between two pictures of the screen.
double changedShare(const QImage& before, const QImage& after, const QRect& area) {
    const QRect inside = area & before.rect() & after.rect();
    if (inside.isEmpty()) {
        return 0;
    }
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        }
    }
    return double(changed) / (double(inside.width()) * inside.height());
}

bool alike(QRgb one, QRgb other, int tolerance) {
    return std::abs(qRed(one) - qRed(other)) <= tolerance &&
           std::abs(qGreen(one) - qGreen(other)) <= tolerance &&
           std::abs(qBlue(one) - qBlue(other)) <= tolerance;
}

// A hint label where it stands, by its name on the accessibility bus.
struct ShownLabel {
    std::string text;
    QRect frame;

    bool operator==(const ShownLabel&) const = default;
};

void PrintTo(const ShownLabel& label, std::ostream* out) {
    *out << label.text << " at " << label.frame.x() << "," << label.frame.y();
}

// A label's plate: its row just inside the top edge, between the rounded corners and above the
// text, is of one colour, and not what the application showed there.
bool hasPlate(const QImage& before, const QImage& shown, const QRect& label, int tolerance) {
    const int y = label.top() + 1;
    if (label.width() < 12 || !shown.rect().contains(label)) {
        return false;
    }
    const QRgb plate = shown.pixel(label.left() + 5, y);
    int differing = 0;
    int count = 0;
    for (int x = label.left() + 5; x <= label.right() - 5; ++x, ++count) {
        if (!alike(shown.pixel(x, y), plate, tolerance)) {
            return false;
        }
        differing += alike(before.pixel(x, y), shown.pixel(x, y), 12) ? 0 : 1;
    }
    return differing * 5 >= count * 4;
}

// The program over gnome-calculator across the edge between two displays and a blue terminal on
// the right, hint mode on and its badge trigger the left Ctrl, on a desktop without a compositing
// manager: its hint labels and menus as a person sees them.
class X11OverlayPixelsRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop);
        switchAutoRepeatOff(*desktop);
        split = desktop->screenWidth() / 2;
        const auto height = std::to_string(desktop->screenHeight());
        const auto width = std::to_string(split);
        ASSERT_TRUE(desktop->run(
            "xrandr", {"--setmonitor", "left", width + "/170x" + height + "/210+0+0", "screen"}));
        ASSERT_TRUE(
            desktop->run("xrandr", {"--setmonitor", "right",
                                    width + "/170x" + height + "/210+" + width + "+0", "none"}));
        if (composited()) {
            ASSERT_TRUE(desktop->startCompositor());
        }
        auto terminal = desktop->launch("xterm", {"-title", "right", "-geometry",
                                                  "80x40+" + std::to_string(split + 200) + "+20",
                                                  "-bg", "SteelBlue", "-fg", "white"});
        ASSERT_TRUE(terminal && desktop->waitForWindow(*terminal));
        applications.push_back(*terminal);
        auto calculator = desktop->launch("gnome-calculator", {});
        ASSERT_TRUE(calculator);
        applications.push_back(*calculator);
        auto window = desktop->waitForWindow(*calculator);
        ASSERT_TRUE(window);
        // Across the edge between the displays: labels on both, some right at the edge.
        ASSERT_TRUE(desktop->run("xdotool", {"windowmove", "--sync", std::to_string(*window),
                                             std::to_string(split - 180), "160"}));
        ASSERT_TRUE(desktop->run("xdotool", {"windowactivate", "--sync", std::to_string(*window)}));
        program.emplace(folder, *desktop,
                        "<key>TarvelloBadgeTriggerModifierKey</key><string>leftCommand</string>"
                        "<key>TarvelloHintModeEnabled</key><true/>");
        ASSERT_TRUE(program->waitUntilReady()) << program->outputs();
        auto found = programOnAccessibilityBus(*desktop, program->processIdentifier());
        bus = found.bus;
        application = found.application;
        ASSERT_TRUE(bus && application);
    }
    void TearDown() override {
        bus.reset();
        program.reset();
        for (int pid : applications) {
            desktop->stop(pid);
        }
        for (const char* monitor : {"right", "left"}) {
            desktop->run("xrandr", {"--delmonitor", monitor});
        }
        desktop->stopCompositor();
    }

    virtual bool composited() const { return false; }
    std::string mode() const { return composited() ? "composited" : "bare"; }

    // The screen once two pictures in a row nearly agree (the bar's figures change on their own).
    QImage settledScreen() {
        QImage shown;
        EXPECT_TRUE(eventually(
            [&] {
                auto last = std::exchange(shown, screenImage(*desktop));
                return !last.isNull() && changedPixels(last, shown) < 300;
            },
            "the screen settled"));
        return shown;
    }

    void forEachObject(const std::function<void(const platform::AtSpiNode&)>& visit) {
        forEachShowingAtSpiObject(*bus, *application, 5000, visit);
    }
    std::vector<ShownLabel> shownLabels() {
        std::vector<ShownLabel> labels;
        forEachObject([&](const platform::AtSpiNode& node) {
            bool isLabel =
                node.name.size() == 2 && std::isupper(node.name[0]) && std::isupper(node.name[1]);
            if (isLabel && node.extents) {
                const auto& place = *node.extents;
                labels.push_back(
                    {node.name,
                     QRectF(place.x, place.y, place.width, place.height).toAlignedRect()});
            }
        });
        return labels;
    }
    bool click(int x, int y, int button = 1) {
        return desktop
            ->run("xdotool", {"mousemove", std::to_string(x), std::to_string(y), "click",
                              std::to_string(button)})
            .has_value();
    }

    // Opens a menu with `open` and judges the first picture of the screen that shows it: painted,
    // not the pixels the screen held there. Without a compositing manager that is the first
    // picture after it maps: the server itself paints a window as it maps it.
    void expectMenuPainted(const std::string& name, const std::function<bool()>& open) {
        SCOPED_TRACE(name);
        auto before = settledScreen();
        const auto earlier = popupSurfaces(*desktop, program->processIdentifier());
        ASSERT_TRUE(open());
        std::optional<Surface> menu;
        QImage first;
        ASSERT_TRUE(eventually(
            [&] {
                for (const auto& surface : popupSurfaces(*desktop, program->processIdentifier())) {
                    bool isNew = std::none_of(earlier.begin(), earlier.end(), [&](auto& known) {
                        return known.window == surface.window;
                    });
                    if (isNew) {
                        first = screenImage(*desktop);
                        menu = surface;
                        return true;
                    }
                }
                return false;
            },
            name + " mapped"))
            << program->outputs();
        // A compositing manager shows a window once it has drawn it, a moment after it maps:
        // then the first picture that shows the menu's place changed must show it painted.
        if (composited()) {
            EXPECT_TRUE(eventually(
                [&] {
                    first = screenImage(*desktop);
                    return changedShare(before, first, menu->frame) > 0.02;
                },
                name + " on the screen"));
        }
        keepPicture(first, "x11-" + mode() + "-" + name);
        EXPECT_GT(changedShare(before, first, menu->frame), 0.5)
            << "the menu at " << menu->frame.x() << "," << menu->frame.y()
            << " shows the pixels the screen held there";
        typeKeys(*desktop, {"Escape"});
        ASSERT_TRUE(eventually(
            [&] {
                return popupSurfaces(*desktop, program->processIdentifier()).size() <=
                       earlier.size();
            },
            name + " closed"));
    }

    // The centre of the clock panel's header button at `index` among its unnamed small buttons,
    // left to right (create, calendars).
    std::optional<QPoint> clockHeaderButton(std::size_t index) {
        std::vector<QRectF> buttons;
        forEachObject([&](const platform::AtSpiNode& node) {
            if ((node.roleName == "push button" || node.roleName == "button") &&
                node.name.empty() && node.extents && node.extents->width <= 40) {
                buttons.push_back(QRectF(node.extents->x, node.extents->y, node.extents->width,
                                         node.extents->height));
            }
        });
        if (buttons.empty()) {
            return std::nullopt;
        }
        const double top = std::min_element(buttons.begin(), buttons.end(), [](auto& a, auto& b) {
                               return a.y() < b.y();
                           })->y();
        std::erase_if(buttons, [&](const QRectF& button) { return button.y() > top + 4; });
        std::sort(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a.x() < b.x(); });
        if (index >= buttons.size()) {
            return std::nullopt;
        }
        return buttons[index].center().toPoint();
    }
    std::optional<QPoint> namedButton(const std::string& name) { return namedControl(name, ""); }
    // The centre of the first showing control of that name (any, when empty) and role (any,
    // when empty).
    std::optional<QPoint> namedControl(const std::string& name, const std::string& role) {
        std::optional<QPoint> found;
        forEachObject([&](const platform::AtSpiNode& node) {
            if (!found && (name.empty() || node.name == name) &&
                (role.empty() || node.roleName == role) && node.extents) {
                found = QPointF(node.extents->center().x, node.extents->center().y).toPoint();
            }
        });
        return found;
    }

    void hintLabelsStandOverTheApplications();
    void menusArePaintedWhenTheyMap();

    TestDesktop* desktop = TestDesktop::shared();
    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
    std::shared_ptr<platform::AtSpiBus> bus;
    std::optional<platform::AtSpiReference> application;
    std::vector<int> applications;
    int split = 0;
};

void X11OverlayPixelsRun::hintLabelsStandOverTheApplications() {
    auto before = settledScreen();
    tapKey(*desktop, platform::KeyCode::leftCommand);
    std::vector<ShownLabel> labels;
    ASSERT_TRUE(eventually(
        [&] {
            auto previous = std::exchange(labels, shownLabels());
            return labels.size() >= 10 && labels == previous;
        },
        "hint labels over the calculator"))
        << program->outputs();
    auto shown = settledScreen();
    keepPicture(shown, "x11-" + mode() + "-hint-labels");
    // Around the labels each display shows what it showed: the calculator, the terminal, the
    // bars (a label's dark plate covers a few hundredths of it).
    for (const auto& [display, area] :
         {std::pair{"left", QRect(0, 0, split, shown.height())},
          std::pair{"right", QRect(split, 0, split, shown.height())}}) {
        EXPECT_LT(turnedBlack(before.copy(area), shown.copy(area)), 0.03)
            << "the " << display << " display";
    }
    // Every label is drawn on its plate, not as bare letters.
    const int tolerance = composited() ? 40 : 8;
    for (const auto& label : labels) {
        EXPECT_TRUE(hasPlate(before, shown, label.frame, tolerance))
            << ::testing::PrintToString(label);
    }
    typeKeys(*desktop, {"Escape"});
    ASSERT_TRUE(eventually([&] { return shownLabels().empty(); }, "the labels gone"));
    ASSERT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back"));
}

void X11OverlayPixelsRun::menusArePaintedWhenTheyMap() {
    const int barMiddle = desktop->screenHeight() - barHeight / 2;
    // The bar's own menu, from a click of the right button on an empty part of it.
    expectMenuPainted("bar-menu", [&] { return click(300, barMiddle, 3); });
    // The window menu of the calculator's button on the bar.
    auto calculatorButton = namedButton("Calculator");
    ASSERT_TRUE(calculatorButton);
    expectMenuPainted("window-menu",
                      [&] { return click(calculatorButton->x(), calculatorButton->y(), 3); });

    // The clock's panel: its create menu, and once calendars may be read, its calendars menu.
    const auto keyboardBeforePanel = activeWindow(*desktop);
    auto beforePanel = settledScreen();
    ASSERT_TRUE(click(split - 60, barMiddle));
    ASSERT_TRUE(eventually(
        [&] {
            return changedShare(beforePanel, screenImage(*desktop), QRect(0, 0, split, 700)) > 0.2;
        },
        "the clock's panel"));
    auto allow = namedButton("Allow");
    ASSERT_TRUE(allow) << "the calendar access button";
    ASSERT_TRUE(click(allow->x(), allow->y()));
    std::optional<QPoint> create;
    std::optional<QPoint> calendars;
    ASSERT_TRUE(eventually(
        [&] {
            create = clockHeaderButton(0);
            calendars = clockHeaderButton(1);
            return create && calendars;
        },
        "the panel's header buttons"));
    expectMenuPainted("clock-create-menu", [&] { return click(create->x(), create->y()); });
    expectMenuPainted("clock-calendars-menu",
                      [&] { return click(calendars->x(), calendars->y()); });
    typeKeys(*desktop, {"Escape"});
    ASSERT_TRUE(eventually(
        [&] {
            return changedShare(beforePanel, screenImage(*desktop), QRect(0, 0, split, 700)) < 0.05;
        },
        "the clock's panel closed"));
    // The panel had the keyboard, which goes back to the window that had it before.
    ASSERT_TRUE(eventually([&] { return activeWindow(*desktop) == keyboardBeforePanel; },
                           "the keyboard back with the window that had it before the panel"));

    // The settings window, the second item of the bar's menu: the list of one of its pop-up
    // buttons.
    // A picture and the program's lines when it does not open: it failed so now and then, the
    // panel closed and the keyboard back, under load.
    ASSERT_TRUE(click(300, barMiddle, 3));
    if (!eventually([&] { return !popupSurfaces(*desktop, program->processIdentifier()).empty(); },
                    "the bar's menu")) {
        keepPicture(screenImage(*desktop), "x11-" + mode() + "-bar-menu-missing");
        FAIL() << program->outputs();
    }
    typeKeys(*desktop, {"Down", "Down", "Return"});
    std::optional<QPoint> popUpButton;
    ASSERT_TRUE(
        eventually([&] { return (popUpButton = namedControl("", "combo box")).has_value(); },
                   "a pop-up button of the settings window"))
        << program->outputs();
    expectMenuPainted("settings-pop-up", [&] { return click(popUpButton->x(), popUpButton->y()); });
}

TEST_F(X11OverlayPixelsRun, HintLabelsAndMenusShowOverTheApplications) {
    hintLabelsStandOverTheApplications();
    menusArePaintedWhenTheyMap();
}

// The same with a compositing manager blending the windows.
class X11OverlayPixelsCompositedRun : public X11OverlayPixelsRun {
protected:
    bool composited() const override { return true; }
};

TEST_F(X11OverlayPixelsCompositedRun, HintLabelsAndMenusShowOverTheApplications) {
    hintLabelsStandOverTheApplications();
    menusArePaintedWhenTheyMap();
}

} // namespace overlay_pixels
} // namespace
} // namespace tarvello::testing
