#include "platform/x11/X11DesktopEvents.h"
#include "platform/desktop/Workspace.h"
#include "platform/x11/X11Applications.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace tarvello::platform {
namespace {

X11ClientWindow makeWindow(xcb_window_t id, std::optional<int> pid, std::string title,
                           std::string instance = "editor") {
    X11ClientWindow window;
    window.id = id;
    window.processIdentifier = pid;
    window.title = std::move(title);
    window.instanceName = instance;
    window.className = "Editor";
    window.desktop = 0;
    window.geometry = {100, 100, 400, 300};
    return window;
}

// Snapshots made one from the other, grouped by one registry, as the desktop's reads make them.
class Desk {
public:
    Desk()
        : registry_([](const X11ApplicationIdentity& identity) {
              X11ApplicationDescription description;
              description.localizedName = identity.className;
              description.bundleIdentifier = identity.className + ".desktop";
              return description;
          }) {
        current_.root.desktopCount = 4;
    }

    // The events of one change, as strings: "ax <name> <pid> <element>" or "ws <name> <pid>".
    std::vector<std::string> change(const std::function<void(X11Snapshot&)>& edit) {
        return describe(events(edit));
    }

    std::vector<X11DesktopEvent> events(const std::function<void(X11Snapshot&)>& edit) {
        auto next = current_;
        edit(next);
        next.root.stacking.clear();
        for (const auto& [id, window] : next.windows) {
            next.root.stacking.push_back(id);
        }
        registry_.assign(next, current_);
        auto events = eventsBetween(current_, next);
        current_ = std::move(next);
        return events;
    }

    // The same change of windows' own properties, made in place as the desktop makes one.
    std::vector<std::string> changeInPlace(const std::function<void(X11Snapshot&)>& edit) {
        auto edited = current_;
        edit(edited);
        std::map<xcb_window_t, X11ClientWindow> changed;
        for (const auto& [id, window] : edited.windows) {
            if (current_.windows.at(id) != window) {
                changed.emplace(id, window);
            }
        }
        return describe(applyWindowChanges(current_, std::move(changed), registry_));
    }

    const X11Snapshot& now() const { return current_; }
    X11ApplicationRegistry& registry() { return registry_; }

private:
    static std::vector<std::string> describe(const std::vector<X11DesktopEvent>& events) {
        std::vector<std::string> lines;
        for (const auto& event : events) {
            lines.push_back(describe(event));
        }
        return lines;
    }

    static std::string describe(const X11DesktopEvent& event) {
        switch (event.kind) {
        case X11DesktopEvent::Kind::accessibility: {
            auto window = X11Element::windowOf(event.token);
            return "ax " + event.name + " " + std::to_string(event.processIdentifier) + " " +
                   (event.token == X11Element::application ? "app"
                                                           : "window " + std::to_string(window));
        }
        case X11DesktopEvent::Kind::workspace:
            return "ws " + event.name + " " +
                   (event.application ? std::to_string(event.application->processIdentifier())
                                      : "-");
        case X11DesktopEvent::Kind::runningApplications:
            return "list";
        case X11DesktopEvent::Kind::screens:
            return "screens";
        }
        return "";
    }

    X11ApplicationRegistry registry_;
    X11Snapshot current_;
};

TEST(X11DesktopEvents, AProcessLaunchesWithItsFirstWindowAndEndsWithItsLast) {
    Desk desk;
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.windows[10] = makeWindow(10, 501, "a.txt"); }),
              (std::vector<std::string>{"ws NSWorkspaceDidLaunchApplicationNotification 501",
                                        "ax AXWindowCreated 501 window 10", "list"}));
    auto application = desk.now().application(501)->running;
    // A window in front of the application's others becomes its focused one.
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.windows[11] = makeWindow(11, 501, "b.txt"); }),
              (std::vector<std::string>{"ax AXWindowCreated 501 window 11",
                                        "ax AXFocusedWindowChanged 501 window 11",
                                        "ax AXMainWindowChanged 501 window 11"}));
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.windows.erase(11); }),
              (std::vector<std::string>{"ax AXUIElementDestroyed 501 window 11",
                                        "ax AXFocusedWindowChanged 501 window 10",
                                        "ax AXMainWindowChanged 501 window 10"}));
    EXPECT_FALSE(application->isTerminated());
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.windows.erase(10); }),
              (std::vector<std::string>{"ax AXUIElementDestroyed 501 window 10",
                                        "ws NSWorkspaceDidTerminateApplicationNotification 501",
                                        "list"}));
    EXPECT_TRUE(application->isTerminated());
    EXPECT_TRUE(desk.now().launchOrder.empty());
}

// Whether an ended application leaves others of its identifier running is judged by those that
// ran with it, not by one started in the same change.
TEST(X11DesktopEvents, AnEndTellsWhetherOthersOfItsIdentifierRunOn) {
    auto othersRun = [](const std::vector<X11DesktopEvent>& events) {
        std::vector<std::pair<int, bool>> ends;
        for (const auto& event : events) {
            if (event.name == WorkspaceNotifications::didTerminateApplication) {
                ends.emplace_back(event.application->processIdentifier(),
                                  event.othersOfItsIdentifierRun);
            }
        }
        return ends;
    };
    Desk desk;
    desk.change([](X11Snapshot& s) {
        s.windows[10] = makeWindow(10, 501, "a.txt");
        s.windows[11] = makeWindow(11, 502, "b.txt");
        s.windows[12] = makeWindow(12, 600, "notes", "viewer");
        s.windows[12].className = "Viewer";
    });
    ASSERT_EQ(desk.now().application(502)->running->bundleIdentifier(), "Editor.desktop");
    EXPECT_EQ(othersRun(desk.events([](X11Snapshot& s) { s.windows.erase(10); })),
              (std::vector<std::pair<int, bool>>{{501, true}}));
    EXPECT_EQ(othersRun(desk.events([](X11Snapshot& s) {
                  s.windows.erase(11);
                  s.windows[13] = makeWindow(13, 503, "c.txt");
              })),
              (std::vector<std::pair<int, bool>>{{502, false}}));
}

TEST(X11DesktopEvents, EachChangeOfAWindowBecomesItsNotification) {
    struct Case {
        const char* what;
        std::function<void(X11ClientWindow&)> edit;
        std::vector<std::string> expected;
    } cases[] = {
        {"retitled", [](auto& w) { w.title = "b.txt"; }, {"ax AXTitleChanged 501 window 10"}},
        {"moved", [](auto& w) { w.geometry.x += 40; }, {"ax AXWindowMoved 501 window 10"}},
        {"decorated",
         [](auto& w) {
             w.frameExtents = {1, 1, 20, 5};
         },
         {"ax AXWindowMoved 501 window 10", "ax AXWindowResized 501 window 10"}},
        {"resized", [](auto& w) { w.geometry.width = 500; }, {"ax AXWindowResized 501 window 10"}},
        {"sent to desktop 2", [](auto& w) { w.desktop = 1; }, {"ax AXWindowMoved 501 window 10"}},
        {"iconified", [](auto& w) { w.hidden = true; }, {"ax AXWindowMiniaturized 501 window 10"}},
        {"retitled the same", [](auto& w) { w.title = "a.txt"; }, {}},
    };
    for (const auto& entry : cases) {
        Desk desk;
        desk.change([](X11Snapshot& s) {
            s.windows[10] = makeWindow(10, 501, "a.txt");
            s.windows[11] = makeWindow(11, 501, "other");
        });
        EXPECT_EQ(desk.change([&](X11Snapshot& s) { entry.edit(s.windows.at(10)); }),
                  entry.expected)
            << entry.what;
    }
}

// A change of windows' own properties is made where the windows are, without comparing every
// window: it must tell what comparing the whole state tells, and leave the same state.
TEST(X11DesktopEvents, AWindowsOwnChangeMadeInPlaceTellsWhatTheWholeComparisonTells) {
    struct Case {
        const char* what;
        std::function<void(X11Snapshot&)> edit;
        bool hideRequested;
    } cases[] = {
        {"retitled", [](auto& s) { s.windows.at(10).title = "b.txt"; }, false},
        {"retitled the same", [](auto& s) { s.windows.at(10).title = "a.txt"; }, false},
        {"moved and resized",
         [](auto& s) {
             s.windows.at(10).geometry = {0, 0, 10, 10};
         },
         false},
        {"sent to every desktop", [](auto& s) { s.windows.at(11).desktop = x11AllDesktops; },
         false},
        {"front window iconified", [](auto& s) { s.windows.at(11).hidden = true; }, false},
        {"every window iconified",
         [](auto& s) {
             s.windows.at(10).hidden = true;
             s.windows.at(11).hidden = true;
         },
         false},
        {"hidden by the program",
         [](auto& s) {
             s.windows.at(10).hidden = true;
             s.windows.at(11).hidden = true;
         },
         true},
        {"dock moved", [](auto& s) { s.windows.at(20).geometry.y = 700; }, false},
        {"dock reserves less", [](auto& s) { s.windows.at(20).strut->at(3) = 10; }, false},
        {"two applications at once",
         [](auto& s) {
             s.windows.at(11).title = "c.txt";
             s.windows.at(20).hidden = true;
         },
         false},
    };
    for (const auto& entry : cases) {
        Desk whole;
        Desk inPlace;
        for (auto* desk : {&whole, &inPlace}) {
            desk->change([](X11Snapshot& s) {
                s.windows[10] = makeWindow(10, 501, "a.txt");
                s.windows[11] = makeWindow(11, 501, "b.txt");
                s.windows[20] = makeWindow(20, 502, "panel", "panel");
                s.windows.at(20).strut = X11Strut{{0, 0, 0, 42}};
            });
            desk->registry().requestHidden(501, entry.hideRequested);
        }
        EXPECT_EQ(inPlace.changeInPlace(entry.edit), whole.change(entry.edit)) << entry.what;
        EXPECT_EQ(inPlace.now().windows, whole.now().windows) << entry.what;
        for (int pid : {501, 502}) {
            EXPECT_EQ(inPlace.now().application(pid)->isHidden,
                      whole.now().application(pid)->isHidden)
                << entry.what;
            EXPECT_EQ(inPlace.now().focusedWindow(pid), whole.now().focusedWindow(pid))
                << entry.what;
        }
    }
}

// Minimising is not hiding: the bar keeps a shown application's minimised windows and drops a
// hidden one's, so an application is hidden only when the program hid it.
TEST(X11DesktopEvents, AnApplicationIsHiddenWhenTheProgramHidItNotWhenItsWindowsAreMinimised) {
    Desk desk;
    desk.change([](X11Snapshot& s) { s.windows[10] = makeWindow(10, 501, "a.txt"); });
    const std::vector<std::string> minimised{"ax AXWindowMiniaturized 501 window 10",
                                             "ax AXFocusedWindowChanged 501 app",
                                             "ax AXMainWindowChanged 501 app"};
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.windows.at(10).hidden = true; }), minimised);
    EXPECT_FALSE(desk.now().application(501)->running->isHidden());
    desk.change([](X11Snapshot& s) { s.windows.at(10).hidden = false; });

    desk.registry().requestHidden(501, true);
    auto hiding = minimised;
    hiding.insert(hiding.end(), {"ax AXApplicationHidden 501 app",
                                 "ws NSWorkspaceDidHideApplicationNotification 501"});
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.windows.at(10).hidden = true; }), hiding);
    EXPECT_TRUE(desk.now().application(501)->running->isHidden());
    // A window shown again, by the program or a person, shows the application; minimising it
    // afterwards hides nothing.
    desk.change([](X11Snapshot& s) { s.windows.at(10).hidden = false; });
    EXPECT_FALSE(desk.now().application(501)->running->isHidden());
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.windows.at(10).hidden = true; }), minimised);
}

TEST(X11DesktopEvents, TheActiveWindowsOwnerIsTheActiveApplication) {
    Desk desk;
    desk.change([](X11Snapshot& s) {
        s.windows[10] = makeWindow(10, 501, "a.txt");
        s.windows[20] = makeWindow(20, 502, "shell", "term");
        s.root.activeWindow = 10;
    });
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.root.activeWindow = 20; }),
              (std::vector<std::string>{"ax AXApplicationDeactivated 501 app",
                                        "ws NSWorkspaceDidDeactivateApplicationNotification 501",
                                        "ax AXApplicationActivated 502 app",
                                        "ws NSWorkspaceDidActivateApplicationNotification 502"}));
    EXPECT_FALSE(desk.now().application(501)->running->isActive());
    EXPECT_TRUE(desk.now().application(502)->running->isActive());
    // The inactive application keeps the window it had in front as its focused one.
    EXPECT_EQ(desk.now().focusedWindow(501), 10u);
}

TEST(X11DesktopEvents, WindowsWithoutAProcessShareAStandInPerClassInstance) {
    Desk desk;
    desk.change([](X11Snapshot& s) {
        s.windows[10] = makeWindow(10, std::nullopt, "one", "viewer");
        s.windows[11] = makeWindow(11, std::nullopt, "two", "viewer");
        s.windows[12] = makeWindow(12, std::nullopt, "clock", "clock");
    });
    const auto& now = desk.now();
    ASSERT_EQ(now.applications.size(), 2u);
    EXPECT_EQ(now.owner(10), now.owner(11));
    EXPECT_NE(now.owner(10), now.owner(12));
    EXPECT_GE(*now.owner(10), X11ApplicationRegistry::firstStandInIdentifier);
    EXPECT_TRUE(now.application(*now.owner(12))->isStandIn);
}

TEST(X11DesktopEvents, AnotherDesktopShownOrAddedChangesTheActiveSpace) {
    Desk desk;
    desk.change([](X11Snapshot& s) { s.windows[10] = makeWindow(10, 501, "a.txt"); });
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.root.currentDesktop = 1; }),
              (std::vector<std::string>{"ws NSWorkspaceActiveSpaceDidChangeNotification -"}));
    EXPECT_EQ(desk.change([](X11Snapshot& s) { s.root.desktopCount = 5; }),
              (std::vector<std::string>{"ws NSWorkspaceActiveSpaceDidChangeNotification -"}));
}

} // namespace
} // namespace tarvello::platform
