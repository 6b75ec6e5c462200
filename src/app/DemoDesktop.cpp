#include "app/DemoDesktop.h"

#include "app/ProgramDockTile.h"
#include "platform/desktop/AXNames.h"
#include "runtime/DemoReferenceDate.h"

#include <algorithm>
#include <optional>
#include <string>

namespace tarvello {

namespace {

using platform::ApplicationSetup;
using platform::DesktopRect;
using platform::DisplayDescription;
using platform::ElementSetup;
using platform::WindowSetup;

struct DemoApplication {
    const char* name;
    const char* bundleIdentifier;
    const char* bundlePath;
    int processIdentifier; // 0: the next free one
};

// The demo processes keep the identifiers the performance monitor's demo shows for them.
constexpr DemoApplication applications[] = {
    {"Clock", "com.apple.clock", "/System/Applications/Clock.app", 0},
    {"Calculator", "com.apple.calculator", "/System/Applications/Calculator.app", 0},
    {"Font Book", "com.apple.FontBook", "/System/Applications/Font Book.app", 0},
    {"Finder", "com.apple.finder", "/System/Library/CoreServices/Finder.app", 4104},
    {"Notes", "com.apple.Notes", "/System/Applications/Notes.app", 4102},
    {"Calendar", "com.apple.iCal", "/System/Applications/Calendar.app", 4103},
    {"Preview", "com.apple.Preview", "/System/Applications/Preview.app", 0},
    {"Mail", "com.apple.mail", "/System/Applications/Mail.app", 0},
};

struct DemoWindow {
    std::uint32_t number; // before the display's offset
    const char* title;
    const char* application;
    std::uint32_t space; // before the display's offset
};

constexpr DemoWindow builtInWindows[] = {
    {900001, "Clock", "Clock", 8001},         {900002, "Calculator", "Calculator", 8001},
    {900003, "All Fonts", "Font Book", 8001}, {900011, "Assets", "Finder", 8002},
    {900012, "Research", "Notes", 8003},      {900013, "Schedule", "Calendar", 8003},
};

constexpr DemoWindow otherWindows[] = {
    {900001, "Preview", "Preview", 8001},   {900002, "Mail", "Mail", 8001},
    {900003, "Calendar", "Calendar", 8001}, {900011, "Inbox", "Mail", 8002},
    {900012, "Reference", "Preview", 8003}, {900013, "Schedule", "Calendar", 8003},
};

// Windows cascade from the top left of the display's visible part.
DesktopRect cascaded(const DesktopRect& visible, int position) {
    double width = std::min(960.0, visible.width * 0.55);
    double height = std::min(640.0, visible.height * 0.6);
    return {visible.x + 60 + 48 * position, visible.y + 48 + 36 * position, width, height};
}

ElementSetup control(const char* role, const char* title, DesktopRect frame,
                     std::vector<std::string> actions = {platform::AXAction::press}) {
    return ElementSetup{
        .role = role, .title = title, .frame = frame, .actions = std::move(actions)};
}

// What hint mode finds in a demo window: a toolbar, a search field, a list of rows, a few
// controls and a page of links.
std::vector<ElementSetup> windowContent(const DesktopRect& window) {
    namespace AXRole = platform::AXRole;
    const double x = window.x;
    const double y = window.y + 28;
    ElementSetup toolbar{.role = AXRole::toolbar, .frame = DesktopRect{x, y, window.width, 36}};
    const char* tools[] = {"Back", "Forward", "Share", "Delete"};
    for (int index = 0; index < 4; ++index) {
        toolbar.children.push_back(
            control(AXRole::button, tools[index], {x + 12 + 40.0 * index, y + 6, 28, 24}));
    }
    toolbar.children.push_back(
        control(AXRole::searchField, "Search", {x + window.width - 212, y + 6, 200, 24}, {}));
    ElementSetup list{.role = AXRole::list, .frame = DesktopRect{x, y + 36, 200, 300}};
    for (int index = 0; index < 6; ++index) {
        list.children.push_back(
            control(AXRole::row, "Item", {x + 8, y + 44 + 28.0 * index, 184, 24}, {"AXSelect"}));
    }
    ElementSetup page{.role = AXRole::webArea,
                      .frame = DesktopRect{x + 210, y + 46, window.width - 220, 200}};
    for (int index = 0; index < 5; ++index) {
        page.children.push_back(
            control(AXRole::link, "Link", {x + 220, y + 56 + 26.0 * index, 160, 18}));
    }
    return {toolbar,
            list,
            page,
            control(AXRole::checkBox, "Remember", {x + 220, y + 260, 120, 20}),
            control(AXRole::popUpButton, "Sort", {x + 360, y + 258, 120, 24},
                    {platform::AXAction::press, platform::AXAction::showMenu}),
            control(AXRole::textField, "Note", {x + 220, y + 292, 260, 24}, {})};
}

// The Dock along the bottom of the primary display, centred, with room at its end for the
// program's own tile.
ApplicationSetup dock(const std::vector<ApplicationSetup>& running, const DesktopRect& primary) {
    ApplicationSetup setup;
    setup.bundleIdentifier = "com.apple.dock";
    setup.localizedName = "Dock";
    setup.bundlePath = "/System/Library/CoreServices/Dock.app";
    setup.activationPolicy = platform::ActivationPolicy::prohibited;
    const double width = double(running.size() + 1) * ProgramDockRow::tilePitch;
    DesktopRect row{primary.midX() - width / 2, primary.maxY() - ProgramDockRow::height, width,
                    ProgramDockRow::height};
    ElementSetup list{.role = platform::AXRole::list, .frame = row};
    for (const auto& application : running) {
        const double x = row.x + double(list.children.size()) * ProgramDockRow::tilePitch;
        ElementSetup item{.role = "AXDockItem",
                          .subrole = platform::AXSubrole::applicationDockItem,
                          .title = application.localizedName,
                          .frame = ProgramDockRow::tileFrame(x, primary)};
        item.attributes[platform::AXAttribute::url] =
            platform::AXURL{"file://" + application.bundlePath.value_or("") + "/"};
        list.children.push_back(item);
    }
    setup.elements = {list};
    return setup;
}

} // namespace

std::uint32_t DemoDesktop::offsetOf(std::uint32_t displayID) {
    if (auto known = offsets_.find(displayID); known != offsets_.end()) {
        return known->second;
    }
    // Two displays whose identifiers end alike still get Spaces and windows of their own.
    auto offset = displayID % 1000;
    auto taken = [&](std::uint32_t candidate) {
        return std::any_of(offsets_.begin(), offsets_.end(),
                           [&](const auto& entry) { return entry.second == candidate; });
    };
    while (taken(offset)) {
        offset = (offset + 1) % 1000;
    }
    offsets_.emplace(displayID, offset);
    return offset;
}

std::vector<platform::SpaceSetup> DemoDesktop::spacesFor(std::uint32_t displayID) {
    auto b = offsetOf(displayID);
    return {{.id = 8001 + 10 * b}, {.id = 8002 + 10 * b}, {.id = 8003 + 10 * b}};
}

platform::Scenario DemoDesktop::scenario(const std::vector<DisplayDescription>& displays) {
    platform::Scenario scenario;
    std::vector<ApplicationSetup> running;
    auto applicationNamed = [&](const char* name) -> ApplicationSetup& {
        for (auto& setup : running) {
            if (setup.localizedName == name) {
                return setup;
            }
        }
        const auto& demo =
            *std::find_if(std::begin(applications), std::end(applications),
                          [&](const auto& entry) { return std::string(entry.name) == name; });
        ApplicationSetup setup;
        setup.processIdentifier = demo.processIdentifier;
        setup.bundleIdentifier = demo.bundleIdentifier;
        setup.localizedName = demo.name;
        setup.bundlePath = demo.bundlePath;
        setup.executablePath = std::string(demo.bundlePath) + "/Contents/MacOS/" + demo.name;
        setup.launchDate = platform::Date{initDemoReferenceDate().secondsSinceReferenceDate -
                                          3600.0 * double(running.size() + 1)};
        running.push_back(setup);
        return running.back();
    };
    for (const auto& display : displays) {
        if (!display.displayID) {
            continue;
        }
        auto b = offsetOf(*display.displayID);
        auto visible =
            platform::toDesktopSpace(display.visibleFrame, displays.front().bounds.height);
        int position = 0;
        for (const auto& window : display.isBuiltIn ? builtInWindows : otherWindows) {
            auto& application = applicationNamed(window.application);
            auto number = window.number + 20 * b;
            application.windows.push_back(WindowSetup{.number = number,
                                                      .title = window.title,
                                                      .frame = cascaded(visible, position),
                                                      .spaces = {window.space + 10 * b}});
            application.windows.back().children = windowContent(cascaded(visible, position++));
            if (window.number == 900001) {
                application.focusedWindow = number;
                application.mainWindow = number;
                scenario.windowOrder.push_back(number);
            }
        }
    }
    if (!running.empty() && !displays.empty() && displays.front().displayID) {
        // The primary display's focused window belongs to the active application.
        auto focused = scenario.windowOrder.front();
        for (auto& application : running) {
            application.active = application.focusedWindow == focused;
        }
    }
    if (!running.empty() && !displays.empty()) {
        // Status items at the right end of the primary display's menu bar.
        const auto& bounds = displays.front().bounds;
        running.front().extrasMenuBarItems = {
            control(platform::AXRole::menuBarItem, "Clock", {bounds.maxX() - 140, 0, 28, 24}),
            control(platform::AXRole::menuBarItem, "Battery", {bounds.maxX() - 100, 0, 28, 24})};
    }
    scenario.applications = running;
    scenario.applications.push_back(
        dock(running, displays.empty() ? DesktopRect{} : displays.front().bounds));
    return scenario;
}

} // namespace tarvello
