#include "launcher/catalog/LauncherDemoFixtures.h"

#include "launcher/catalog/ApplicationBundleIdentifier.h"
#include "runtime/DemoReferenceDate.h"

#include <algorithm>

namespace tarvello {

namespace {

using RunningState = LauncherApplicationItem::RunningState;

struct DemoApplication {
    const char* name;
    const char* location;
    const char* bundleIdentifier;
    int addedDaysBefore;
    std::optional<RunningState> runningState;
};

const DemoApplication demoApplications[] = {
    {"Clock", "/System/Applications/Clock.app", "com.apple.clock", 30,
     RunningState::currentSpaceWindow},
    {"Calculator", "/System/Applications/Calculator.app", "com.apple.calculator", 28,
     RunningState::currentSpaceWindow},
    {"Font Book", "/System/Applications/Font Book.app", "com.apple.FontBook", 27,
     RunningState::currentSpaceWindow},
    {"Finder", "/System/Library/CoreServices/Finder.app", "com.apple.finder", 90,
     RunningState::otherSpaceWindow},
    {"Notes", "/System/Applications/Notes.app", "com.apple.Notes", 70,
     RunningState::otherSpaceWindow},
    {"Calendar", "/System/Applications/Calendar.app", "com.apple.iCal", 62,
     RunningState::otherSpaceWindow},
    {"Safari", "/Applications/Safari.app", "com.apple.Safari", 85, std::nullopt},
    {"Mail", "/System/Applications/Mail.app", "com.apple.mail", 58, std::nullopt},
    {"Reminders", "/System/Applications/Reminders.app", "com.apple.reminders", 61, std::nullopt},
    {"Maps", "/System/Applications/Maps.app", "com.apple.Maps", 50, std::nullopt},
    {"Music", "/System/Applications/Music.app", "com.apple.Music", 38, std::nullopt},
    {"Messages", "/System/Applications/Messages.app", "com.apple.MobileSMS", 52, std::nullopt},
    {"Photos", "/System/Applications/Photos.app", "com.apple.Photos", 45, std::nullopt},
    {"FaceTime", "/System/Applications/FaceTime.app", "com.apple.FaceTime", 34, std::nullopt},
    {"Contacts", "/System/Applications/Contacts.app", "com.apple.AddressBook", 33, std::nullopt},
    {"Settings", "/System/Applications/System Settings.app", "com.apple.systempreferences", 26,
     std::nullopt},
    {"Shortcuts", "/System/Applications/Shortcuts.app", "com.apple.shortcuts", 24, std::nullopt},
    {"Freeform", "/System/Applications/Freeform.app", "com.apple.freeform", 22, std::nullopt},
    {"News", "/System/Applications/News.app", "com.apple.news", 20, std::nullopt},
    {"Stocks", "/System/Applications/Stocks.app", "com.apple.stocks", 18, std::nullopt},
    {"TV", "/System/Applications/TV.app", "com.apple.TV", 16, std::nullopt},
    {"Activity Monitor", "/System/Applications/Utilities/Activity Monitor.app",
     "com.apple.ActivityMonitor", 15, std::nullopt},
    {"TextEdit", "/System/Applications/TextEdit.app", "com.apple.TextEdit", 14, std::nullopt},
    {"Preview", "/System/Applications/Preview.app", "com.apple.Preview", 13, std::nullopt},
};

struct DemoRecentItem {
    const char* title;
    LauncherRecentItem::Kind kind;
    int minutesBefore;
};

const DemoRecentItem demoRecentItems[] = {
    {"Overview.png", LauncherRecentItem::Kind::file, 12},
    {"Screenshots", LauncherRecentItem::Kind::folder, 28},
    {"Feature Tour.png", LauncherRecentItem::Kind::file, 43},
    {"Web Assets", LauncherRecentItem::Kind::folder, 64},
    {"Desktop.png", LauncherRecentItem::Kind::file, 81},
    {"Performance.png", LauncherRecentItem::Kind::file, 96},
    {"Schedule.png", LauncherRecentItem::Kind::file, 112},
    {"Icon Exports", LauncherRecentItem::Kind::folder, 129},
    {"Launcher.png", LauncherRecentItem::Kind::file, 148},
    {"Calculator.png", LauncherRecentItem::Kind::file, 166},
    {"Stash.png", LauncherRecentItem::Kind::file, 184},
    {"App Icon.png", LauncherRecentItem::Kind::file, 203},
};

constexpr double secondsPerDay = 86400;

LauncherApplicationItem makeDemoItem(const DemoApplication& demo, platform::Date reference) {
    bool isRunning = demo.runningState.has_value();
    return LauncherApplicationItem{
        .name = demo.name,
        .target = LauncherApplicationTarget::installedApplication(demo.location),
        .bundleIdentifier = normalizedApplicationBundleIdentifier(demo.bundleIdentifier),
        .runningState = demo.runningState,
        .showsInDockWhileRunning = isRunning,
        .hasLauncherWindowWhileRunning = false,
        .addedAt = reference.addingSeconds(-demo.addedDaysBefore * secondsPerDay),
    };
}

std::vector<LauncherRecentItem> makeDemoRecentItems(const std::string& folder,
                                                    platform::Date reference) {
    std::vector<LauncherRecentItem> items;
    for (const auto& demo : demoRecentItems) {
        items.push_back(LauncherRecentItem{
            .title = demo.title,
            .url = folder + "/" + demo.title,
            .kind = demo.kind,
            .lastUsedAt = reference.addingSeconds(-demo.minutesBefore * 60.0),
            .modifiedAt = std::nullopt,
        });
    }
    return items;
}

} // namespace

LauncherSnapshot makeDemoApplicationFixtures(const std::optional<std::string>& demoContentFolder) {
    auto reference = initDemoReferenceDate();
    LauncherSnapshot snapshot;
    for (const auto& demo : demoApplications) {
        snapshot.applications.push_back(makeDemoItem(demo, reference));
    }
    if (demoContentFolder) {
        snapshot.recentItems = makeDemoRecentItems(*demoContentFolder, reference);
    }
    return snapshot;
}

LauncherApplicationUsageRecord demoLauncherUsageRecord(std::int64_t position, std::int64_t count,
                                                       platform::Date reference) {
    return {.usageCount = std::max<std::int64_t>(count - position, 1),
            .lastUsedAt = reference.addingSeconds(-6.0 * 3600.0 * static_cast<double>(position))};
}

LauncherApplicationUsageTable
makeDemoLauncherUsageRecords(const std::vector<LauncherApplicationItem>& items) {
    auto reference = initDemoReferenceDate();
    auto count = static_cast<std::int64_t>(items.size());
    LauncherApplicationUsageTable records;
    for (std::int64_t position = 0; position < count; ++position) {
        const auto& item = items[static_cast<std::size_t>(position)];
        records.insert_or_assign(item.canonicalPath(),
                                 demoLauncherUsageRecord(position, count, reference));
    }
    return records;
}

} // namespace tarvello
