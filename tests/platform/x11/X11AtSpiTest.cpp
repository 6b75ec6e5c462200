#include "X11TestDesktopFixture.h"

#include "platform/atspi/AtSpiBus.h"
#include "platform/atspi/AtSpiNode.h"
#include "platform/atspi/AtSpiVocabulary.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Accessibility.h"
#include "platform/x11/X11AtSpiAccessibility.h"
#include "platform/x11/X11AtSpiLink.h"
#include "platform/x11/X11DesktopEvents.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace tarvello::testing {
namespace {

using namespace platform;

// The GTK widget factory on the test desktop, read through the accessibility bus.
class X11Controls : public X11WidgetFactoryTest {
protected:
    static Accessibility& ax() { return Accessibility::current(); }

    static AXElementList children(const AXElement& element) {
        return copyElementsAttribute(ax(), element, AXAttribute::children);
    }
    static std::string text(const AXElement& element, const char* attribute) {
        return copyStringAttribute(ax(), element, attribute).value_or("");
    }

    // Every element below `root`, breadth first, within a bound.
    static std::vector<AXElement> walk(const AXElement& root, std::size_t bound = 3000) {
        std::vector<AXElement> found;
        std::deque<AXElement> queue{root};
        std::set<std::uint64_t> seen;
        while (!queue.empty() && found.size() < bound) {
            auto element = queue.front();
            queue.pop_front();
            for (auto& child : children(element)) {
                if (seen.insert(child.token()).second) {
                    found.push_back(child);
                    queue.push_back(child);
                }
            }
        }
        return found;
    }

    // The registry's process, the bus's word checked against the process itself before a test
    // holds it still.
    static std::optional<int> registryProcess(AtSpiBus& bus) {
        auto registry = bus.processOf("org.a11y.atspi.Registry", 10.0);
        if (!registry) {
            return std::nullopt;
        }
        std::ifstream comm("/proc/" + std::to_string(*registry) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.find("registr") == std::string::npos) {
            ADD_FAILURE() << "not the registry: " << name;
            return std::nullopt;
        }
        return registry;
    }

    // Switches toolkit accessibility as a desktop's accessibility switch does.
    bool setEnabled(bool on) {
        return bool(desktop->run("gdbus", {"call", "--session", "--dest", "org.a11y.Bus",
                                           "--object-path", "/org/a11y/bus", "--method",
                                           "org.freedesktop.DBus.Properties.Set", "org.a11y.Status",
                                           "IsEnabled", on ? "<true>" : "<false>"}));
    }

    // Holds a process still to the end of its scope, whatever the test's outcome.
    struct HeldStill {
        int process;
        bool stopped;
        explicit HeldStill(int held) : process(held), stopped(::kill(held, SIGSTOP) == 0) {}
        ~HeldStill() { ::kill(process, SIGCONT); }
        HeldStill(const HeldStill&) = delete;
        HeldStill& operator=(const HeldStill&) = delete;
    };

    // A new link's first reads while the process is held still leave its trust unanswered;
    // once the process goes on, the answer comes.
    void expectTrustUnansweredWhileHeld(int process, std::string_view answer) {
        X11AtSpiLink link({desktop->busAddress(), 0.3}, [](const auto&) {});
        {
            HeldStill held(process);
            ASSERT_TRUE(held.stopped);
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            while (std::chrono::steady_clock::now() < end) {
                ASSERT_EQ(link.trust(), std::nullopt);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        ASSERT_TRUE(until([&] { return link.trust() == true; }, answer));
    }

    // The first element on screen in the window with this role and title.
    std::optional<AXElement> find(
        const char* role, const std::string& title,
        const std::function<bool(const AXElement&)>& accept = [](const AXElement&) {
            return true;
        }) {
        for (auto& element : walk(window)) {
            if (text(element, AXAttribute::role) == role &&
                (title.empty() || text(element, AXAttribute::title) == title) &&
                copyFrame(ax(), element) &&
                copyBoolAttribute(ax(), element, AXAttribute::enabled) == true && accept(element)) {
                return element;
            }
        }
        return std::nullopt;
    }
};

TEST_F(X11Controls, AWindowsElementTreeComesFromTheBusWithRolesFramesAndParents) {
    std::set<std::string> roles;
    auto windowFrame = copyFrame(ax(), window);
    ASSERT_TRUE(windowFrame);
    auto elements = walk(window);
    for (const auto& element : elements) {
        roles.insert(text(element, AXAttribute::role));
    }
    for (const char* role : {AXRole::button, AXRole::checkBox, AXRole::radioButton,
                             AXRole::textField, AXRole::tab, AXRole::scrollArea, AXRole::slider}) {
        EXPECT_TRUE(roles.count(role)) << role;
    }
    // Handles obtained twice name one element; a control's ancestors lead to its window.
    auto button = find(AXRole::button, "");
    ASSERT_TRUE(button);
    EXPECT_EQ(copyElementAttribute(ax(), *button, AXAttribute::window), window);
    auto ancestor = *button;
    for (int depth = 0; depth < 30 && ancestor != window; ++depth) {
        ancestor = copyElementAttribute(ax(), ancestor, AXAttribute::parent).value_or(AXElement{});
        ASSERT_FALSE(ancestor.isNull());
    }
    EXPECT_EQ(ancestor, window);
    EXPECT_EQ(copyElementAttribute(ax(), window, AXAttribute::parent),
              ax().applicationElement(applicationPid));
    auto number = ax().windowNumber(*button);
    EXPECT_EQ(number.error, AXError::success);
    EXPECT_EQ(number.windowNumber, applicationWindow);
    // A showing control lies on its window; the hidden pages' controls have no place at all.
    auto frame = copyFrame(ax(), *button);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(windowFrame->contains(frame->center()));
}

TEST_F(X11Controls, PressingACheckBoxAndTypingIntoAnEntryAreReadBackOverTheBus) {
    // An enabled box that is on or off, not mixed.
    auto box = find(AXRole::checkBox, "checkbutton", [](const AXElement& element) {
        auto state = ax().copyAttributeValue(element, AXAttribute::value);
        return state.get<std::int64_t>() && *state.get<std::int64_t>() < 2;
    });
    ASSERT_TRUE(box);
    auto before = ax().copyAttributeValue(*box, AXAttribute::value);
    ASSERT_TRUE(before.get<std::int64_t>());
    auto wasOn = *before.get<std::int64_t>();
    auto actions = copyActionNames(ax(), *box);
    EXPECT_NE(std::find(actions.begin(), actions.end(), AXAction::press), actions.end());
    ASSERT_EQ(ax().performAction(*box, AXAction::press), AXError::success);
    ASSERT_TRUE(until(
        [&] {
            auto after = ax().copyAttributeValue(*box, AXAttribute::value);
            return after.get<std::int64_t>() && *after.get<std::int64_t>() == 1 - wasOn;
        },
        "the check box toggled"));

    auto entry = find(AXRole::textField, "");
    ASSERT_TRUE(entry);
    // Focus waits for the window manager's and the toolkit's turn on a loaded machine.
    ax().setMessagingTimeout(*entry, 30);
    ASSERT_EQ(ax().setAttributeValue(*entry, AXAttribute::value, std::string("typed here")),
              AXError::success);
    EXPECT_EQ(text(*entry, AXAttribute::value), "typed here");
    ASSERT_EQ(ax().setAttributeValue(*entry, AXAttribute::focused, true), AXError::success);
    EXPECT_EQ(copyElementAttribute(ax(), ax().applicationElement(applicationPid),
                                   AXAttribute::focusedUIElement),
              *entry);
}

struct FocusNotes {
    std::vector<AXElement> elements;
};

void noteFocus(AXObserver&, const AXElement& element, const std::string& notification,
               void* refcon) {
    if (notification == AXNotification::focusedUIElementChanged) {
        static_cast<FocusNotes*>(refcon)->elements.push_back(element);
    }
}

TEST_F(X11Controls, FocusIsFollowedBetweenAnApplicationWithoutTheBusAndGtkEntries) {
    auto application = ax().applicationElement(applicationPid);
    FocusNotes notes;
    // Applications tell their changes only while someone subscribed to them.
    auto events = ax().subscribeToEvents(applicationPid, AXEventKind::all);
    auto created = ax().createObserver(applicationPid, noteFocus);
    ASSERT_EQ(created.error, AXError::success);
    ASSERT_EQ(created.observer->addNotification(application,
                                                AXNotification::focusedUIElementChanged, &notes),
              AXError::success);
    created.observer->addRunLoopSourceToMainRunLoop();

    // xterm publishes nothing: its windows are there, its controls are not.
    auto xterm = desktop->launch("xterm", {"-T", "no bus"}).value_or(0);
    auto xtermWindow = desktop->waitForWindow(xterm).value_or(0);
    ASSERT_TRUE(xtermWindow);
    AXElement xtermWindowElement(xterm, X11Element::window(xtermWindow));
    // The desktop reads the new window a moment after the window manager lists it.
    ASSERT_TRUE(until(
        [&] {
            return ax().setAttributeValue(xtermWindowElement, AXAttribute::main, true) ==
                   AXError::success;
        },
        "the xterm active"));
    EXPECT_TRUE(children(xtermWindowElement).empty());
    EXPECT_FALSE(
        copyElementAttribute(ax(), ax().applicationElement(xterm), AXAttribute::focusedUIElement));
    EXPECT_FALSE(
        copyElementAttribute(ax(), ax().systemWideElement(), AXAttribute::focusedUIElement));

    auto entries = std::vector<AXElement>{};
    for (auto& element : walk(window)) {
        if (text(element, AXAttribute::role) == AXRole::textField && copyFrame(ax(), element) &&
            copyBoolAttribute(ax(), element, AXAttribute::enabled) == true) {
            entries.push_back(element);
        }
    }
    ASSERT_GE(entries.size(), 2u);
    for (const auto& entry : {entries[0], entries[1]}) {
        ax().setMessagingTimeout(entry, 30);
        ASSERT_EQ(ax().setAttributeValue(entry, AXAttribute::focused, true), AXError::success);
        EXPECT_TRUE(until([&] { return !notes.elements.empty() && notes.elements.back() == entry; },
                          "the focus notification"));
        EXPECT_EQ(
            copyElementAttribute(ax(), ax().systemWideElement(), AXAttribute::focusedUIElement),
            entry);
    }
    desktop->stop(xterm);
}

struct Notes {
    std::vector<std::pair<AXElement, std::string>> heard;

    bool has(const AXElement& element, const std::string& notification) const {
        return std::find(heard.begin(), heard.end(), std::pair(element, notification)) !=
               heard.end();
    }
};

void note(AXObserver&, const AXElement& element, const std::string& notification, void* refcon) {
    static_cast<Notes*>(refcon)->heard.emplace_back(element, notification);
}

TEST_F(X11Controls, AControlsNotificationsReachRegistrationsOnItAndOnItsWindow) {
    auto entry = find(AXRole::textField, "");
    auto tab = find(AXRole::tab, "", [](const AXElement& element) {
        return ax().copyAttributeValue(element, AXAttribute::value).get<std::int64_t>() &&
               *ax().copyAttributeValue(element, AXAttribute::value).get<std::int64_t>() == 0;
    });
    ASSERT_TRUE(entry && tab);
    auto tabList = copyElementAttribute(ax(), *tab, AXAttribute::parent);
    ASSERT_TRUE(tabList);
    Notes onEntry, onWindow;
    auto events = ax().subscribeToEvents(applicationPid, AXEventKind::all);
    auto created = ax().createObserver(applicationPid, note);
    ASSERT_EQ(created.error, AXError::success);
    auto& observer = *created.observer;
    for (const auto& [element, notification, notes] :
         {std::tuple{*entry, AXNotification::valueChanged, &onEntry},
          std::tuple{window, AXNotification::valueChanged, &onWindow},
          std::tuple{window, AXNotification::selectedChildrenChanged, &onWindow}}) {
        ASSERT_EQ(observer.addNotification(element, notification, notes), AXError::success)
            << notification;
    }
    observer.addRunLoopSourceToMainRunLoop();

    // The application learns of the registrations on its own time, and a change it makes before
    // that is told to nobody: the value is changed again each second until the change is heard.
    int changes = 0;
    auto change = [&] {
        EXPECT_EQ(ax().setAttributeValue(*entry, AXAttribute::value,
                                         "heard " + std::to_string(++changes)),
                  AXError::success);
        return std::chrono::steady_clock::now();
    };
    auto changed = change();
    EXPECT_TRUE(until(
        [&] {
            if (onEntry.has(*entry, AXNotification::valueChanged) &&
                onWindow.has(*entry, AXNotification::valueChanged)) {
                return true;
            }
            if (std::chrono::steady_clock::now() - changed > std::chrono::seconds(1)) {
                changed = change();
            }
            return false;
        },
        "the entry's value change on the entry and its window"));
    // A page tab is pressed by selecting it in its list, which tells of the new selection.
    ASSERT_EQ(ax().performAction(*tab, AXAction::press), AXError::success);
    EXPECT_TRUE(
        until([&] { return onWindow.has(*tabList, AXNotification::selectedChildrenChanged); },
              "the tab list's selection change"));
    EXPECT_TRUE(onEntry.heard.size() >= 1u &&
                std::all_of(onEntry.heard.begin(), onEntry.heard.end(),
                            [&](const auto& heard) { return heard.first == *entry; }));
}

TEST_F(X11Controls, TrustMeansTheBusAnswersWithToolkitAccessibilityOn) {
    EXPECT_TRUE(ax().isProcessTrusted());
}

// With toolkit accessibility off the program is not trusted; the prompt switches it on, as a
// desktop's accessibility switch does, and the session's notification service tells the user
// that Qt applications already open must start again to publish their controls.
TEST_F(X11Controls, ThePromptSwitchesAccessibilityOnAndTellsWhatQtApplicationsNeed) {
    const std::string file =
        std::filesystem::temp_directory_path() / ("tarvello-notices-" + std::to_string(::getpid()));
    std::filesystem::remove(file);
    auto service =
        desktop->launch(TARVELLO_FAKE_ACCESSIBLE_APPLICATION, {"--notices", file}).value_or(0);
    ASSERT_NE(service, 0);
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        setEnabled(true);
        desktop->stop(service);
        std::filesystem::remove(file);
    }};
    ASSERT_TRUE(desktop->run(
        "gdbus", {"wait", "--session", "--timeout", "90", "org.freedesktop.Notifications"}));
    ASSERT_TRUE(setEnabled(false));
    ASSERT_TRUE(until([&] { return !ax().isProcessTrusted(); }, "trust withdrawn"));

    EXPECT_FALSE(ax().isProcessTrustedWithPrompt(true));
    ASSERT_TRUE(until([&] { return ax().isProcessTrusted(); }, "the prompt switching it on"));
    EXPECT_NE(
        desktop
            ->run("gdbus", {"call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                            "/org/a11y/bus", "--method", "org.freedesktop.DBus.Properties.Get",
                            "org.a11y.Status", "IsEnabled"})
            .value_or("")
            .find("true"),
        std::string::npos);
    std::string shown;
    ASSERT_TRUE(until(
        [&] {
            std::ifstream in(file);
            shown.assign(std::istreambuf_iterator<char>(in), {});
            return !shown.empty();
        },
        "the notice"));
    EXPECT_EQ(shown, std::string(X11AtSpiLink::switchedOn.summary) + "\n" +
                         X11AtSpiLink::switchedOn.body + "\n");
    EXPECT_NE(shown.find("Qt"), std::string::npos);
    // Trusted, the prompt shows nothing more.
    EXPECT_TRUE(ax().isProcessTrustedWithPrompt(true));
}

// A registry too slow to answer is a busy machine, not a refusal: the trust last read stands
// while it is held still, and its word counts again once it goes on.
TEST_F(X11Controls, ARegistryTooSlowToAnswerLeavesTheTrustAsItWas) {
    auto bus = AtSpiBus::connect(desktop->busAddress(), 10.0);
    ASSERT_TRUE(bus);
    ASSERT_EQ(bus->answersWithToolkitsOn(10.0), true);
    auto registry = registryProcess(*bus);
    ASSERT_TRUE(registry);
    X11AtSpiLink link({desktop->busAddress(), 0.3}, [](const auto&) {});
    ASSERT_TRUE(until([&] { return link.isTrusted(); }, "trusted"));
    {
        HeldStill held(*registry);
        ASSERT_TRUE(held.stopped);
        EXPECT_EQ(bus->answersWithToolkitsOn(0.3), std::nullopt);
        // The answer is read again behind the callers each second; every read now comes late.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(link.isTrusted());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_EQ(bus->answersWithToolkitsOn(10.0), true);
}

// The session's word that toolkit accessibility was switched counts without a read of the
// registry, held still here so that no read could answer: off at once, on again once the registry
// answers.
TEST_F(X11Controls, AccessibilitySwitchedOffIsSeenAtOnceWithoutReadingTheRegistry) {
    auto bus = AtSpiBus::connect(desktop->busAddress(), 10.0);
    ASSERT_TRUE(bus);
    auto registry = registryProcess(*bus);
    ASSERT_TRUE(registry);
    X11AtSpiLink link({desktop->busAddress(), 0.3}, [](const auto&) {});
    ASSERT_TRUE(until([&] { return link.trust() == true; }, "trusted"));
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] { setEnabled(true); }};
    {
        HeldStill held(*registry);
        ASSERT_TRUE(held.stopped);
        ASSERT_TRUE(setEnabled(false));
        EXPECT_TRUE(until([&] { return link.trust() == false; }, "the switch off seen"));
        ASSERT_TRUE(setEnabled(true));
    }
    EXPECT_TRUE(until([&] { return link.trust() == true; }, "the switch on seen"));
}

// Nor is a registry too slow for the very first read: with no answer yet the trust is
// unanswered, not refused (which would prompt, and relaunch the program once the answer came).
TEST_F(X11Controls, ARegistryTooSlowForTheFirstReadLeavesTheTrustUnanswered) {
    auto bus = AtSpiBus::connect(desktop->busAddress(), 10.0);
    ASSERT_TRUE(bus);
    ASSERT_EQ(bus->answersWithToolkitsOn(10.0), true);
    auto registry = registryProcess(*bus);
    ASSERT_TRUE(registry);
    expectTrustUnansweredWhileHeld(*registry, "the registry's first answer");
}

// As is a session too slow to say where the accessibility bus is: its launcher held still at
// the first read leaves the trust unanswered, not refused, until a later attempt finds the bus.
TEST_F(X11Controls, ABusLauncherTooSlowForTheFirstReadLeavesTheTrustUnanswered) {
    auto said =
        desktop->run("gdbus", {"call", "--session", "--dest", "org.freedesktop.DBus",
                               "--object-path", "/org/freedesktop/DBus", "--method",
                               "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.a11y.Bus"});
    ASSERT_TRUE(said);
    int launcher = 0;
    ASSERT_EQ(std::sscanf(said->c_str(), "(uint32 %d", &launcher), 1) << *said;
    std::ifstream comm("/proc/" + std::to_string(launcher) + "/comm");
    std::string name;
    std::getline(comm, name);
    ASSERT_NE(name.find("at-spi-bus"), std::string::npos) << name;
    expectTrustUnansweredWhileHeld(launcher, "the bus found again");
}

TEST_F(X11Controls, APopUpButtonsMenuOpeningIsToldAsAMenuOfItsApplication) {
    auto popUp = find(AXRole::popUpButton, "");
    ASSERT_TRUE(popUp);
    auto application = ax().applicationElement(applicationPid);
    Notes notes;
    auto events = ax().subscribeToEvents(applicationPid, AXEventKind::menus);
    auto created = ax().createObserver(applicationPid, note);
    ASSERT_EQ(created.error, AXError::success);
    ASSERT_EQ(created.observer->addNotification(application, "AXMenuOpened", &notes),
              AXError::success);
    created.observer->addRunLoopSourceToMainRunLoop();

    ASSERT_EQ(ax().performAction(*popUp, AXAction::press), AXError::success);
    ASSERT_TRUE(until([&] { return !notes.heard.empty(); }, "the menu opened"));
    // Controls coming on show with it are not menus and are not told.
    const auto menu = notes.heard.front().first;
    EXPECT_EQ(text(menu, AXAttribute::role), AXRole::menu);
    for (const auto& [element, notification] : notes.heard) {
        EXPECT_EQ(text(element, AXAttribute::role), AXRole::menu);
    }
    // Choosing an item closes it again.
    auto items = children(menu);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(ax().performAction(items.front(), AXAction::press), AXError::success);
}

TEST_F(X11Controls, AStoppedApplicationCannotCompleteAndAnEndedOneIsInvalid) {
    auto button = find(AXRole::button, "");
    ASSERT_TRUE(button);
    ax().setMessagingTimeout(*button, 0.3);
    ::kill(applicationPid, SIGSTOP);
    auto hung = ax().copyAttributeValue(*button, AXAttribute::description);
    ::kill(applicationPid, SIGCONT);
    EXPECT_EQ(hung.error, AXError::cannotComplete);
    // Later reads are not slowed by the earlier hang.
    EXPECT_TRUE(
        until([&] { return ax().copyAttributeValue(*button, AXAttribute::role).succeeded(); },
              "the application answering again"));
}

// GTK drawing at twice the scale (GDK_SCALE=2, as on a high-density screen) tells places in its
// own units, half the root's pixels: its controls still lie where they show, and a point asks
// for the control under it.
class X11ScaledControls : public X11DesktopTest {
protected:
    void TearDown() override {
        if (pid) {
            desktop->stop(pid);
        }
        X11DesktopTest::TearDown();
    }
    int pid = 0;
};

// One reading of a window's controls: those whose centre lies outside it, its widest
// control, a button big enough to point at.
struct ControlsReading {
    std::vector<std::string> outside;
    double widestWidth = 0;
    std::optional<AXElement> button;
    DesktopPoint buttonCentre;
};

ControlsReading readControls(Accessibility& ax, const AXElement& window,
                             const DesktopRect& windowFrame) {
    ControlsReading reading;
    std::deque<AXElement> queue{window};
    for (int read = 0; !queue.empty() && read < 3000; ++read) {
        auto element = queue.front();
        queue.pop_front();
        for (auto& child : copyElementsAttribute(ax, element, AXAttribute::children)) {
            queue.push_back(child);
            auto frame = copyFrame(ax, child);
            if (!frame) {
                continue;
            }
            auto role = copyStringAttribute(ax, child, AXAttribute::role).value_or("");
            if (!windowFrame.contains(frame->center())) {
                reading.outside.push_back(role);
            }
            reading.widestWidth = std::max(reading.widestWidth, frame->width);
            if (!reading.button && role == AXRole::button && frame->width >= 20 &&
                frame->height >= 20) {
                reading.button = child;
                reading.buttonCentre = frame->center();
            }
        }
    }
    return reading;
}

TEST_F(X11ScaledControls, AScaledToolkitsControlsLieWhereTheyShow) {
    auto& ax = Accessibility::current();
    pid = desktop->launch("env", {"GDK_SCALE=2", "gtk3-widget-factory"}).value_or(0);
    auto number = pid ? desktop->waitForWindow(pid) : std::nullopt;
    ASSERT_TRUE(number);
    AXElement window(pid, X11Element::window(*number));
    // At twice the scale the window outgrows the screen: the window manager fits it and the
    // toolkit lays its controls out again, later on a loaded machine. Read until that is done;
    // a wrong scale never settles.
    std::optional<DesktopRect> windowFrame;
    ControlsReading reading;
    AXElementResult hit;
    bool settled = until(
        [&] {
            windowFrame = copyFrame(ax, window);
            if (!windowFrame) {
                return false;
            }
            reading = readControls(ax, window, *windowFrame);
            if (!reading.outside.empty() || !reading.button) {
                return false;
            }
            const auto& centre = reading.buttonCentre;
            hit =
                ax.elementAtPosition(ax.applicationElement(pid), float(centre.x), float(centre.y));
            return hit.error == AXError::success;
        },
        "the window's controls where they show");
    ASSERT_TRUE(settled) << reading.outside.size() << " outside, first "
                         << (reading.outside.empty() ? "" : reading.outside.front()) << "; button "
                         << reading.button.has_value() << "; hit error " << int(hit.error);
    // The window's content spans it, not half of it.
    EXPECT_GT(reading.widestWidth, windowFrame->width * 0.75)
        << reading.widestWidth << " of " << windowFrame->width;
    // The button or a part of it.
    auto found = hit.element;
    for (int depth = 0; depth < 4 && found != *reading.button; ++depth) {
        found = copyElementAttribute(ax, found, AXAttribute::parent).value_or(AXElement{});
    }
    EXPECT_EQ(found, *reading.button);
}

} // namespace
} // namespace tarvello::testing
