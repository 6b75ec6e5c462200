#include "workspace/DemoBarItems.h"

#include <algorithm>

namespace tarvello {

namespace {

struct DemoApplication {
    const char* path;
    const char* symbol;
};

constexpr DemoApplication finder{"/System/Library/CoreServices/Finder.app", "face.smiling"};
constexpr DemoApplication notes{"/System/Applications/Notes.app", "note.text"};
constexpr DemoApplication calendar{"/System/Applications/Calendar.app", "calendar"};
constexpr DemoApplication clock{"/System/Applications/Clock.app", "clock.fill"};
constexpr DemoApplication calculator{"/System/Applications/Calculator.app",
                                     "plus.forwardslash.minus"};
constexpr DemoApplication fontBook{"/System/Applications/Font Book.app", "textformat"};
constexpr DemoApplication mail{"/System/Applications/Mail.app", "envelope.fill"};
constexpr DemoApplication preview{"/System/Applications/Preview.app", "doc.richtext"};

std::string nameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    auto name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return name.ends_with(".app") ? name.substr(0, name.size() - 4) : name;
}

} // namespace

platform::ApplicationIconRef DescribedDemoBarIconSource::icon(const std::string& applicationPath,
                                                              const std::string& symbolName) {
    auto found = std::find_if(icons_.begin(), icons_.end(), [&](const auto& icon) {
        return icon->bundlePath == applicationPath;
    });
    if (found != icons_.end()) {
        return *found;
    }
    (void)symbolName; // the view falls back to the symbol when the bundle has no icon
    icons_.push_back(std::make_shared<platform::ApplicationIcon>(platform::ApplicationIcon{
        platform::ApplicationIcon::Kind::bundle, nameOf(applicationPath), applicationPath}));
    return icons_.back();
}

DemoBarItems makeDemoBarItems(std::optional<std::uint32_t> displayID, bool isBuiltIn,
                              DemoBarIconSource& icons) {
    bool builtIn = !displayID || isBuiltIn;
    std::uint64_t b = displayID ? *displayID % 1000 : 0;
    auto icon = [&](const DemoApplication& application) {
        return icons.icon(application.path, application.symbol);
    };
    auto window = [&](std::uint64_t number, const char* title, const DemoApplication& application,
                      bool focused) {
        return WindowsViewItem{static_cast<std::uint32_t>(number + 20 * b),
                               title,
                               icon(application),
                               focused,
                               false,
                               std::nullopt};
    };
    auto space = [&](std::uint64_t spaceID, const DemoApplication& application,
                     std::uint64_t number, const char* title) {
        return TarvelloSpaceItem{spaceID + 10 * b, icon(application),
                                 static_cast<std::uint32_t>(number + 20 * b), title, false};
    };
    DemoBarItems items;
    items.currentSpaceID = 8001 + 10 * b;
    if (builtIn) {
        items.windowItems = {window(900001, "Clock", clock, true),
                             window(900002, "Calculator", calculator, false),
                             window(900003, "All Fonts", fontBook, false)};
        items.compactSpaceItems = {space(8002, finder, 900011, "Assets"),
                                   space(8003, notes, 900012, "Research")};
    } else {
        items.windowItems = {window(900001, "Preview", preview, true),
                             window(900002, "Mail", mail, false),
                             window(900003, "Calendar", calendar, false)};
        items.compactSpaceItems = {space(8002, mail, 900011, "Inbox"),
                                   space(8003, preview, 900012, "Reference")};
    }
    items.expandedSpaceItems = items.compactSpaceItems;
    items.expandedSpaceItems.push_back(space(8003, calendar, 900013, "Schedule"));
    return items;
}

} // namespace tarvello
