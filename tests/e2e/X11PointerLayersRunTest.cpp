#include "platform/x11/AtSpiShowingWalk.h"
#include "platform/x11/LargeGtkWindow.h"
#include "platform/x11/X11TestDesktopFixture.h"

#include "keyboard/layers/ScrollAreaScan.h"
#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiScrollBars.h"
#include "platform/atspi/AtSpiVocabulary.h"
#include "platform/dbus/DBusConnection.h"
#include "support/TestPaths.h"

#include "X11SessionProgram.h"
#include "X11WindowElements.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarvello::testing {
namespace {

using namespace platform;

// The hint labels the program shows, by their names on the accessibility bus, where they stand.
struct ShownLabel {
    std::string text;
    DesktopRect frame;

    bool operator==(const ShownLabel&) const = default;
};

// The windows at the top of the screen (the program's highlight, labels and panels bypass the
// window manager) that show within a place, as another client of the server is told of them:
// where the last one shown stands, and whether it still shows, even when it came and went while
// the test looked elsewhere.
class TopLevelWindowEvents final {
public:
    TopLevelWindowEvents(const TestDesktop& desktop, const DesktopRect& place)
        : connection_(xcb_connect(desktop.display().c_str(), nullptr)), place_(place) {
        if (xcb_connection_has_error(connection_)) {
            return;
        }
        auto* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        listening_ = !xcb_request_check(
            connection_, xcb_change_window_attributes_checked(connection_, screen->root,
                                                              XCB_CW_EVENT_MASK, &mask));
    }
    ~TopLevelWindowEvents() { xcb_disconnect(connection_); }
    TopLevelWindowEvents(const TopLevelWindowEvents&) = delete;
    TopLevelWindowEvents& operator=(const TopLevelWindowEvents&) = delete;

    bool isListening() const { return listening_; }
    // The frame of the window shown last (mapped, or moved while mapped), and whether it shows.
    std::optional<DesktopRect> lastShown() const { return lastShown_; }
    bool isShowing() const { return showing_ != 0; }
    int shownCount() const { return shownCount_; }
    // How often the window showing went.
    int goneCount() const { return goneCount_; }

    // Reads what the server told since the last look; true when a window showed meanwhile.
    bool read() {
        bool shown = false;
        while (auto* event = xcb_poll_for_event(connection_)) {
            switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
                frames_[create->window] = {double(create->x), double(create->y),
                                           double(create->width), double(create->height)};
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                frames_[configure->window] = {double(configure->x), double(configure->y),
                                              double(configure->width), double(configure->height)};
                if (mapped_.contains(configure->window)) {
                    shown = show(configure->window) || shown;
                }
                break;
            }
            case XCB_MAP_NOTIFY: {
                auto window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                mapped_.insert(window);
                shown = show(window) || shown;
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                auto window = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
                mapped_.erase(window);
                if (window == showing_) {
                    showing_ = 0;
                    ++goneCount_;
                }
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        return shown;
    }

private:
    bool show(xcb_window_t window) {
        const auto& frame = frames_[window];
        if (!place_.contains(frame.center()) || frame.width >= place_.width) {
            return false;
        }
        showing_ = window;
        lastShown_ = frames_[window];
        ++shownCount_;
        return true;
    }

    xcb_connection_t* connection_;
    DesktopRect place_;
    bool listening_ = false;
    std::map<xcb_window_t, DesktopRect> frames_;
    std::set<xcb_window_t> mapped_;
    xcb_window_t showing_ = 0;
    std::optional<DesktopRect> lastShown_;
    int shownCount_ = 0;
    int goneCount_ = 0;
};

// The program in the session of a person using the widget factory: hint mode on, its badge
// trigger the left Ctrl.
class X11PointerLayersRun : public X11WidgetFactoryTest {
protected:
    void SetUp() override {
        X11WidgetFactoryTest::SetUp();
        switchAutoRepeatOff(*desktop);
        bus = AtSpiBus::connect(desktop->busAddress(), 5);
        ASSERT_TRUE(bus);
        auto& ax = Accessibility::current();
        ASSERT_EQ(ax.setAttributeValue(window, AXAttribute::main, true), AXError::success);
        program.emplace(folder, *desktop,
                        "<key>TarvelloBadgeTriggerModifierKey</key><string>leftCommand</string>"
                        "<key>TarvelloHintModeEnabled</key><true/>" +
                            runModeSettings());
        ASSERT_TRUE(programReady()) << program->outputs();
    }
    void TearDown() override {
        program.reset();
        X11WidgetFactoryTest::TearDown();
    }

    virtual std::string runModeSettings() const { return ""; }
    virtual bool programReady() { return program->waitUntilReady(); }
    void type(const std::vector<std::string>& keys) { typeKeys(*desktop, keys); }

    // The first element of the window, breadth first, that `matches`.
    std::optional<AXElement> findElement(const std::function<bool(const AXElement&)>& matches) {
        auto found = windowElements(window, matches, 1);
        return found.empty() ? std::nullopt : std::optional(found.front());
    }
    std::vector<AXElement> findElements(const std::function<bool(const AXElement&)>& matches) {
        return windowElements(window, matches);
    }

    // The showing objects of the program's windows on the accessibility bus, as a screen reader
    // finds them.
    std::vector<AtSpiNode> programObjects() {
        auto application = bus ? bus->applicationOf(program->processIdentifier(), 5) : std::nullopt;
        std::vector<AtSpiNode> objects;
        if (application) {
            forEachShowingAtSpiObject(*bus, *application, 5000,
                                      [&](const AtSpiNode& node) { objects.push_back(node); });
        }
        return objects;
    }
    // The names of the result chips of the element search; none while no search field shows.
    std::optional<std::vector<std::string>> searchChips() {
        auto objects = programObjects();
        auto field = std::find_if(objects.begin(), objects.end(), [&](const AtSpiNode& node) {
            return node.roleName == "text" && node.extents &&
                   std::abs(node.extents->width - 220) < 1;
        });
        if (field == objects.end()) {
            return std::nullopt;
        }
        // The chips are 26 pixels high, in the row after the field.
        const auto& row = *field->extents;
        std::vector<std::string> chips;
        for (const auto& node : objects) {
            if (node.roleName == "push button" && node.extents &&
                std::abs(node.extents->center().y - row.center().y) < 21 &&
                node.extents->x >= row.x + row.width && std::abs(node.extents->height - 26) < 1) {
                chips.push_back(node.name);
            }
        }
        return chips;
    }
    // The screen above the bar once two pictures in a row are nearly alike: the factory's
    // spinners turn.
    QImage settledAboveBar() {
        QImage shown;
        EXPECT_TRUE(eventually(
            [&] {
                auto last = std::exchange(
                    shown, screenImage(*desktop, 0, desktop->screenHeight() - barHeight));
                return !last.isNull() && changedPixels(last, shown) < 600;
            },
            "the screen settled"));
        return shown;
    }
    // "/" in scroll mode searches the window's controls by their text: they are listed, typing
    // narrows them, Return presses the first one listed. Pictures named after `picture`; the
    // screen above the bar before and while listed go to `seen`.
    void searchPressesAToggle(const std::string& picture,
                              std::pair<QImage, QImage>* seen = nullptr) {
        auto& ax = Accessibility::current();
        // Check boxes and toggle buttons alike.
        auto toggles = findElements([&](const AXElement& element) {
            return copyStringAttribute(ax, element, AXAttribute::role) == AXRole::checkBox;
        });
        ASSERT_FALSE(toggles.empty());
        auto values = [&] {
            std::vector<std::optional<double>> read;
            for (const auto& toggle : toggles) {
                read.push_back(numberValue(toggle));
            }
            return read;
        };
        const auto valuesBefore = values();

        auto before = screenImage(*desktop);
        type({"super+i"});
        ASSERT_TRUE(waitForKeyboard(*desktop, false, "scroll mode owns the keys"))
            << program->outputs();
        type({"slash"});
        std::vector<std::string> listed;
        ASSERT_TRUE(until(
            [&] {
                auto previous =
                    std::exchange(listed, searchChips().value_or(std::vector<std::string>{}));
                return listed.size() >= 10 && listed == previous;
            },
            "the window's controls listed"))
            << program->outputs();
        EXPECT_NE(std::find(listed.begin(), listed.end(), "togglebutton"), listed.end());
        // A screen reader finds the search alone, not the items it covers.
        EXPECT_FALSE(launcherButtonRead());
        auto shown = settledAboveBar();
        keepPicture(screenImage(*desktop), picture);
        before = before.copy(0, 0, shown.width(), shown.height());
        EXPECT_LT(turnedBlack(before, shown), 0.02);
        if (seen) {
            *seen = {before, shown};
        }

        type({"t", "o", "g", "g", "l", "e", "b"});
        const auto all = listed.size();
        ASSERT_TRUE(until(
            [&] {
                listed = searchChips().value_or(std::vector<std::string>{});
                return !listed.empty() && listed.size() < all &&
                       std::all_of(listed.begin(), listed.end(), [](const std::string& name) {
                           return name.find("toggleb") != std::string::npos;
                       });
            },
            "the list narrowed to the toggle buttons"))
            << listed.size() << " listed";
        settledAboveBar();
        keepPicture(screenImage(*desktop), picture + "-narrowed");

        // Return presses the first one listed, and the search ends. (A check box shown as mixed
        // stays so when pressed.)
        type({"Return"});
        EXPECT_TRUE(until(
            [&] {
                auto now = values();
                return std::inner_product(now.begin(), now.end(), valuesBefore.begin(), 0,
                                          std::plus<>(), std::not_equal_to<>()) == 1;
            },
            "one toggle button pressed"))
            << program->outputs();
        EXPECT_TRUE(until([&] { return !searchChips(); }, "the search gone"));
    }

    // Whether the program has said over the bus that its Launcher button stopped (false) or
    // started (true) showing, since `changes` began listening.
    struct ShowingChanges {
        std::mutex mutex;
        std::vector<std::pair<std::string, bool>> paths;
        std::unique_ptr<DBusSignalWatch> watch;
    };
    std::shared_ptr<ShowingChanges> watchShowingChanges() {
        auto changes = std::make_shared<ShowingChanges>();
        auto application = bus->applicationOf(program->processIdentifier(), 5);
        if (!application) {
            return changes;
        }
        // As a screen reader does: a toolkit says its changes only while somebody has asked the
        // registry for them.
        auto registered = bus->connection().call({"org.a11y.atspi.Registry",
                                                  "/org/a11y/atspi/registry",
                                                  "org.a11y.atspi.Registry",
                                                  "RegisterEvent",
                                                  {std::string("object:state-changed:showing"),
                                                   std::vector<std::string>{}, std::string()}},
                                                 5.0);
        if (!registered.succeeded()) {
            return changes;
        }
        changes->watch = bus->connection().watchSignal(
            {application->bus, "", "org.a11y.atspi.Event.Object", "StateChanged"},
            [weak = std::weak_ptr<ShowingChanges>(changes)](const DBusSignal& signal) {
                auto changes = weak.lock();
                if (!changes || signal.arguments.size() < 2 ||
                    signal.arguments[0].text() != "showing") {
                    return;
                }
                std::lock_guard lock(changes->mutex);
                changes->paths.emplace_back(signal.path,
                                            signal.arguments[1].integer().value_or(0) == 1);
            });
        return changes;
    }
    bool launcherSaidShowing(ShowingChanges& changes, bool showing) {
        auto application = bus->applicationOf(program->processIdentifier(), 5);
        std::vector<std::pair<std::string, bool>> seen;
        {
            std::lock_guard lock(changes.mutex);
            seen = changes.paths;
        }
        return application && std::any_of(seen.begin(), seen.end(), [&](const auto& change) {
                   auto name = bus->property({application->bus, change.first},
                                             "org.a11y.atspi.Accessible", "Name", 5);
                   return change.second == showing && name && name->text() == "Launcher";
               });
    }

    bool launcherButtonRead() {
        auto objects = programObjects();
        return std::any_of(objects.begin(), objects.end(), [](const AtSpiNode& node) {
            return node.roleName == "push button" && node.name == "Launcher";
        });
    }

    // The program's hint labels, where they stand.
    std::vector<ShownLabel> shownLabels() {
        std::vector<ShownLabel> labels;
        for (const auto& node : programObjects()) {
            bool isLabel =
                node.name.size() == 2 && std::isupper(node.name[0]) && std::isupper(node.name[1]);
            if (isLabel && node.extents) {
                labels.push_back({node.name, *node.extents});
            }
        }
        return labels;
    }

    // At least ten labels, taken once two reads agree: a scan the application answers late
    // labels anew.
    bool waitForHintLabels(std::vector<ShownLabel>& labels) {
        return until(
            [&] {
                auto previous = std::exchange(labels, shownLabels());
                return labels.size() >= 10 && labels == previous;
            },
            "hint labels on the screen");
    }

    // A view's place on its scroll bar, in the view's pixels, as the accessibility bus tells it.
    std::optional<double> barPlace(const AtSpiReference& bar) {
        auto range = readAtSpiScrollRange(*bus, bar, 5);
        return range ? std::optional(range->current) : std::nullopt;
    }
    // Where the view comes to rest once it has left `from`: still for a second, read every 100 ms.
    // A loaded machine may hold the program's eased scroll for a moment mid-way.
    std::optional<double> restingPlaceAfter(const AtSpiReference& bar, double from) {
        constexpr std::size_t stillReads = 10;
        std::vector<double> reads;
        bool rested = eventually(
            [&] {
                auto now = barPlace(bar);
                if (!now) {
                    return false;
                }
                reads.push_back(*now);
                if (reads.size() <= stillReads || std::abs(reads.back() - from) < 1) {
                    return false;
                }
                return std::all_of(reads.end() - stillReads - 1, reads.end(), [&](double read) {
                    return std::abs(read - reads.back()) < 0.5;
                });
            },
            "the view moved and came to rest",
            [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        return rested ? std::optional(reads.back()) : std::nullopt;
    }
    // In scroll mode "j" moves the view 80 pixels down (within 30 %), and "d" half a page: 0.45 of
    // the window's height (within 20 %). Answers where the view came to rest.
    std::optional<double> expectLineAndHalfPageSteps(const AtSpiReference& bar, double windowHeight,
                                                     const std::string& what) {
        auto start = barPlace(bar);
        EXPECT_TRUE(start) << what;
        type({"j"});
        auto line = start ? restingPlaceAfter(bar, *start) : std::nullopt;
        EXPECT_TRUE(line) << what << "; " << program->outputs();
        if (!line) {
            return std::nullopt;
        }
        EXPECT_NEAR(*line - *start, 80, 0.3 * 80) << what;
        type({"d"});
        auto half = restingPlaceAfter(bar, *line);
        EXPECT_TRUE(half) << what;
        if (!half) {
            return std::nullopt;
        }
        const double halfPage = std::max(0.45 * windowHeight, 80.0);
        EXPECT_NEAR(*half - *line, halfPage, 0.2 * halfPage) << what;
        // For a person comparing runs.
        std::printf("%s: \"j\" moved %.1f pixels, \"d\" %.1f of %.1f\n", what.c_str(),
                    *line - *start, *half - *line, halfPage);
        return half;
    }

    TemporaryFolder folder;
    std::optional<X11SessionProgram> program;
    std::shared_ptr<AtSpiBus> bus;
};

TEST_F(X11PointerLayersRun, HintLabelLettersPressTheirControlAndReachNoApplication) {
    auto& ax = Accessibility::current();
    auto box = findElement([&](const AXElement& element) {
        return copyStringAttribute(ax, element, AXAttribute::role) == AXRole::checkBox &&
               numberValue(element) == 0.0 && copyFrame(ax, element) &&
               ax.copyAttributeValue(element, AXAttribute::enabled).get<bool>() &&
               *ax.copyAttributeValue(element, AXAttribute::enabled).get<bool>();
    });
    ASSERT_TRUE(box);
    auto boxFrame = *copyFrame(ax, *box);
    auto focused = copyElementAttribute(ax, ax.applicationElement(applicationPid),
                                        AXAttribute::focusedUIElement);
    ASSERT_TRUE(focused);
    auto focusedText = copyStringAttribute(ax, *focused, AXAttribute::value);

    auto before = screenImage(*desktop);
    tapKey(*desktop, KeyCode::leftCommand);
    std::vector<ShownLabel> labels;
    ASSERT_TRUE(waitForHintLabels(labels)) << program->outputs();
    // The labels stand over the application, which stays in sight around them, with or without
    // a compositing manager.
    auto shown = screenImage(*desktop);
    keepPicture(shown, "x11-hint-mode");
    EXPECT_LT(turnedBlack(before, shown), 0.2);
    // The label stands over its control's top-left corner.
    const ShownLabel* chosen = nullptr;
    for (const auto& label : labels) {
        if (label.frame.intersectionArea(boxFrame) > 0 &&
            std::abs(label.frame.x - boxFrame.x) < 0.5 * boxFrame.width + 1 &&
            (!chosen ||
             std::abs(label.frame.y - boxFrame.y) < std::abs(chosen->frame.y - boxFrame.y))) {
            chosen = &label;
        }
    }
    ASSERT_TRUE(chosen) << labels.size() << " labels, none over the check box";
    std::string first(1, char(std::tolower(chosen->text[0])));
    std::string second(1, char(std::tolower(chosen->text[1])));
    type({first, second});

    EXPECT_TRUE(until([&] { return numberValue(*box) == 1.0; }, "the check box checked"))
        << "typed " << chosen->text << " of " << labels.size() << " labels, "
        << shownLabels().size() << " shown now; " << program->outputs();
    // The letters went to the labels alone; once they are gone, keys are the application's.
    EXPECT_EQ(copyStringAttribute(ax, *focused, AXAttribute::value), focusedText);
    ASSERT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back"));
    ASSERT_EQ(ax.setAttributeValue(*focused, AXAttribute::focused, true), AXError::success);
    type({"q"});
    EXPECT_TRUE(
        until([&] { return copyStringAttribute(ax, *focused, AXAttribute::value) != focusedText; },
              "a key typed into the focused field"));
    EXPECT_NE(copyStringAttribute(ax, *focused, AXAttribute::value).value_or("").find('q'),
              std::string::npos);
}

TEST_F(X11PointerLayersRun, ScrollModeKeysScrollTheTargetByTheirDistances) {
    auto& ax = Accessibility::current();
    auto textArea = findElement([&](const AXElement& element) {
        return copyStringAttribute(ax, element, AXAttribute::role) == AXRole::textArea &&
               copyFrame(ax, element);
    });
    ASSERT_TRUE(textArea);
    std::string lines;
    for (int line = 1; line <= 300; ++line) {
        lines += "line " + std::to_string(line) + "\n";
    }
    ASSERT_EQ(ax.setAttributeValue(*textArea, AXAttribute::value, lines), AXError::success);
    auto area = copyElementAttribute(ax, *textArea, AXAttribute::parent);
    ASSERT_TRUE(area);
    auto bar = copyElementAttribute(ax, *area, AXAttribute::verticalScrollBar);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(until(
        [&] { return ax.setAttributeValue(*bar, AXAttribute::value, 0.0) == AXError::success; },
        "the text at its top"));
    ASSERT_NEAR(numberValue(*bar).value_or(-1), 0.0, 1e-3);

    // The text view is one of the window's scroll targets, as a walk given all the time it needs
    // finds them.
    std::optional<ScrollModeScrollAreaSnapshot> snapshot;
    {
        ScopedScheduler held{std::make_shared<HeldClockScheduler>(scheduler)};
        snapshot = scanScrollAreas(applicationPid, false, nullptr);
    }
    ASSERT_TRUE(snapshot);
    auto areaFrame = *copyFrame(ax, *area);
    auto framesArea = [&](const DesktopRect& rect) {
        return rect.contains(areaFrame.center()) && areaFrame.contains(rect.center());
    };
    ASSERT_TRUE(std::any_of(snapshot->targets.begin(), snapshot->targets.end(), framesArea));
    auto count = snapshot->targets.size();

    // Only the text view's rows are read: a look at the whole screen takes long on a loaded
    // machine.
    auto areaOnScreen = [&] {
        return screenImage(*desktop, int(areaFrame.y), int(areaFrame.height))
            .copy(int(areaFrame.x), 0, int(areaFrame.width), int(areaFrame.height));
    };
    auto areaBefore = areaOnScreen();
    // The keys scroll mode takes never reach the focused field, nor does the "i" of the key that
    // forces it.
    auto field = findElement([&](const AXElement& element) {
        return copyStringAttribute(ax, element, AXAttribute::role) == AXRole::textField &&
               copyFrame(ax, element);
    });
    ASSERT_TRUE(field);
    ASSERT_EQ(ax.setAttributeValue(*field, AXAttribute::focused, true), AXError::success);
    ASSERT_TRUE(until(
        [&] {
            auto focused = ax.copyAttributeValue(*field, AXAttribute::focused);
            return focused.get<bool>() && *focused.get<bool>();
        },
        "the field focused"));
    auto fieldText = [&] { return copyStringAttribute(ax, *field, AXAttribute::value); };
    const auto textBefore = fieldText();
    // Control-I (the Super key) forces scroll mode in the application, which then owns the keys.
    type({"super+i"});
    ASSERT_TRUE(waitForKeyboard(*desktop, false, "scroll mode owns the keys"))
        << program->outputs();
    // Each "s" steps to the next target and shows the highlight over it, the one window that shows
    // within the application's, for about half a second. The program walks the window for its
    // targets against a clock, and walks it again when the window changes: on a loaded machine it
    // may not reach the text view, and after two rounds scroll mode is entered again for a fresh
    // walk. A highlight over the text view that went before the test looked is shown again by a
    // step back and on ("a", "s").
    TopLevelWindowEvents windows(*desktop, snapshot->windowFrame);
    ASSERT_TRUE(windows.isListening());
    // The next key waits for the highlight the last one shows: after a step back and on ("a",
    // "s") for the one over the text view, so the first key's highlight alone does not send one
    // "s" too many. A highlight that never comes frees the keys in 5 s.
    bool waiting = false;
    bool awaitingArea = false;
    int shownBefore = 0;
    auto typedAt = std::chrono::steady_clock::now();
    auto step = [&](std::vector<std::string> keys, bool backToArea) {
        shownBefore = windows.shownCount();
        awaitingArea = backToArea;
        typedAt = std::chrono::steady_clock::now();
        type(keys);
        waiting = true;
    };
    int gone = 0;
    std::size_t presses = 0;
    int entries = 1;
    int flashes = 0;
    QImage highlighted;
    QImage picture;
    ASSERT_TRUE(until(
        [&] {
            windows.read();
            auto frame = windows.lastShown();
            bool overArea = frame && framesArea(*frame);
            bool shown = windows.shownCount() > shownBefore && (overArea || !awaitingArea);
            if (shown || std::chrono::steady_clock::now() - typedAt > std::chrono::seconds(5)) {
                waiting = false;
            }
            // A highlight over the text view that went before it was seen painted (a loaded
            // machine) is shown again.
            if (overArea && windows.goneCount() != gone) {
                waiting = false;
            }
            gone = windows.goneCount();
            if (overArea && windows.isShowing()) {
                highlighted = areaOnScreen();
                if (changedPixels(areaBefore, highlighted) <= 200) {
                    return false;
                }
                picture = screenImage(*desktop);
                return true;
            }
            if (waiting) {
                return false;
            }
            if (overArea) {
                step({"a", "s"}, true);
                ++flashes;
            } else {
                if (presses == 2 * count) {
                    type({"Escape"});
                    EXPECT_TRUE(waitForKeyboard(*desktop, true, "scroll mode left"));
                    type({"super+i"});
                    EXPECT_TRUE(
                        waitForKeyboard(*desktop, false, "scroll mode owns the keys again"));
                    presses = 0;
                    ++entries;
                }
                step({"s"}, false);
                ++presses;
            }
            return false;
        },
        "the text view highlighted"))
        << "scroll mode entered " << entries << " times, " << windows.shownCount()
        << " windows shown, " << flashes << " shown again over the text view at " << areaFrame.x
        << "," << areaFrame.y << "; " << program->outputs();
    keepPicture(picture, "x11-scroll-mode");
    // The highlight frames the text view and leaves it in sight, with or without a compositing
    // manager.
    EXPECT_LT(turnedBlack(areaBefore, highlighted), 0.02);
    // The view moves by the keys' distances in its own pixels, whatever a wheel click is worth
    // to it.
    auto scrollBar = atSpiScrollBarsAt(*bus, applicationPid, areaFrame.center(), 5).vertical;
    ASSERT_TRUE(scrollBar);
    auto windowFrame = copyFrame(ax, window);
    ASSERT_TRUE(windowFrame);
    // Named with its frame: the program logs the point it scrolls at.
    auto down = expectLineAndHalfPageSteps(*scrollBar, windowFrame->height,
                                           "the text view at (" + std::to_string(int(areaFrame.x)) +
                                               ", " + std::to_string(int(areaFrame.y)) + ") " +
                                               std::to_string(int(areaFrame.width)) + "x" +
                                               std::to_string(int(areaFrame.height)));
    ASSERT_TRUE(down);
    type({"k"});
    auto up = restingPlaceAfter(*scrollBar, *down);
    ASSERT_TRUE(up);
    EXPECT_NEAR(*down - *up, 80, 0.3 * 80);
    EXPECT_EQ(fieldText(), textBefore);
    type({"Escape"});
    EXPECT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back"));
}

TEST_F(X11PointerLayersRun, ScrollModeKeysMoveGtkAndQtViewsByTheirDistances) {
    struct Shown {
        std::string what;
        int processIdentifier = 0;
        std::uint32_t window = 0;
    };
    std::vector<Shown> shown;
    struct Stopping {
        TestDesktop& desktop;
        std::vector<Shown>& shown;
        ~Stopping() {
            for (const auto& each : shown) {
                desktop.stop(each.processIdentifier);
            }
        }
    } stopping{*desktop, shown};
    auto gtk = LargeGtkWindow::show(*desktop, folder.path(), 400);
    ASSERT_TRUE(gtk);
    shown.push_back({"a tall GTK 3 scrolled window", gtk->processIdentifier, gtk->window});
    // Qt applications join the accessibility bus when asked to, as a screen reader's session does.
    auto qt = desktop->launch("/usr/bin/env", {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                               programPath("tarvello-tall-scroll-area")});
    ASSERT_TRUE(qt);
    shown.push_back({"a Qt 6 scroll area", *qt, 0});
    shown.back().window = desktop->waitForWindow(*qt).value_or(0);
    ASSERT_NE(shown.back().window, 0u);

    auto& ax = Accessibility::current();
    for (const auto& each : shown) {
        AXElement window(each.processIdentifier, X11Element::window(each.window));
        // The desktop reads a new window a moment after the window manager lists it.
        ASSERT_TRUE(until(
            [&] {
                return ax.setAttributeValue(window, AXAttribute::main, true) == AXError::success;
            },
            "the window in front"))
            << each.what;
        auto frame = copyFrame(ax, window);
        ASSERT_TRUE(frame) << each.what;
        std::optional<AtSpiReference> bar;
        ASSERT_TRUE(until(
            [&] {
                bar = atSpiScrollBarsAt(*bus, each.processIdentifier, frame->center(), 5).vertical;
                return bar.has_value();
            },
            "the window's scroll bar on the accessibility bus"))
            << each.what;
        type({"super+i"});
        ASSERT_TRUE(waitForKeyboard(*desktop, false, "scroll mode owns the keys"))
            << each.what << "; " << program->outputs();
        EXPECT_TRUE(expectLineAndHalfPageSteps(*bar, frame->height, each.what));
        type({"Escape"});
        ASSERT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back")) << each.what;
    }
}

TEST_F(X11PointerLayersRun, ElementSearchListsTheWindowsControlsNarrowsThemAndPressesOne) {
    ASSERT_TRUE(launcherButtonRead());
    // A screen reader that keeps its own copy of the tree is told the covered items went.
    auto changes = watchShowingChanges();
    ASSERT_TRUE(changes->watch);
    searchPressesAToggle("x11-element-search");
    EXPECT_TRUE(launcherSaidShowing(*changes, false));
    EXPECT_TRUE(until([&] { return launcherButtonRead(); }, "the bar's items read again"));
    EXPECT_TRUE(until([&] { return launcherSaidShowing(*changes, true); },
                      "the bar's items said to show again"));
}

TEST_F(X11PointerLayersRun, ThePointerRestingOnAHintLabelShowsItsElementsFacts) {
    auto before = screenImage(*desktop);
    tapKey(*desktop, KeyCode::leftCommand);
    std::vector<ShownLabel> labels;
    ASSERT_TRUE(waitForHintLabels(labels)) << program->outputs();
    const auto& label = labels.front();
    movePointer(*desktop, int(label.frame.center().x), int(label.frame.center().y));
    // The facts are the labelled element's: the label stands over its top-left corner.
    std::optional<DesktopRect> described;
    ASSERT_TRUE(until(
        [&] {
            for (const auto& node : programObjects()) {
                auto at = node.name.find("Frame: (");
                if (node.name.starts_with("Role: ") && at != std::string::npos) {
                    double x = 0, y = 0, width = 0, height = 0;
                    std::sscanf(node.name.c_str() + at, "Frame: (%lf, %lf) %lf\xC3\x97%lf", &x, &y,
                                &width, &height);
                    described = DesktopRect{x, y, width, height};
                    return true;
                }
            }
            return false;
        },
        "the element's facts beside the pointer"))
        << program->outputs();
    EXPECT_GT(described->intersectionArea(label.frame), 0);
    auto shown = settledAboveBar();
    keepPicture(screenImage(*desktop), "x11-element-inspector");
    EXPECT_LT(turnedBlack(before.copy(0, 0, shown.width(), shown.height()), shown), 0.02);
    type({"Escape"});
    EXPECT_TRUE(waitForKeyboard(*desktop, true, "the keyboard given back"));
}

// The same in the Dock Launcher run mode: no bar, so element search shows in a panel of its own.
class X11DockLauncherLayersRun : public X11PointerLayersRun {
protected:
    std::string runModeSettings() const override {
        return "<key>TarvelloRunMode</key><string>dockLauncher</string>";
    }
    // No bar: ready once the tap listens, which it does with the program's shortcuts reserved.
    bool programReady() override { return program->waitForOutput("[EventTap] started"); }
};

TEST_F(X11DockLauncherLayersRun, ElementSearchShowsInAPanelAtTheTopOfTheScreen) {
    std::pair<QImage, QImage> seen;
    searchPressesAToggle("x11-element-search-panel", &seen);
    // The panel hangs 12 pixels below the screen's top, centred, 720 wide: around its rounded
    // corners the application stays in sight.
    const QRect panel((desktop->screenWidth() - 720) / 2, 12, 720, 42);
    int black = 0;
    for (auto corner : {panel.topLeft(), panel.topRight() - QPoint(9, 0),
                        panel.bottomLeft() - QPoint(0, 9), panel.bottomRight() - QPoint(9, 9)}) {
        for (int y = corner.y(); y < corner.y() + 10; ++y) {
            for (int x = corner.x(); x < corner.x() + 10; ++x) {
                black += (seen.second.pixel(x, y) & 0xFFFFFF) == 0 &&
                         (seen.first.pixel(x, y) & 0xFFFFFF) != 0;
            }
        }
    }
    EXPECT_EQ(black, 0);
}

} // namespace
} // namespace tarvello::testing
