#include "launcher/catalog/LauncherApplicationScan.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "launcher/catalog/LauncherCatalog.h"
#include "launcher/catalog/LauncherRuntimeProcessIdentity.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedProcessTable.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <climits>
#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::Date;
using Values = LauncherApplicationResourceValues;

namespace {

class LauncherApplicationScanTest : public ::testing::Test {
protected:
    TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> sim = platform::SimulatedDesktop::make();
    platform::ScopedDesktop desktop{sim};
    TemporaryFolder folder;
};

TEST_F(LauncherApplicationScanTest, WhatTheScanLists) {
    auto finder = makeApplicationBundle(folder, "Core/Finder.app");
    auto secret = makeApplicationBundle(folder, "Core/.Secret.app");
    makeApplicationBundle(folder, "Applications/Agent.app", {{"LSUIElement", true}});
    makeApplicationBundle(folder, "Applications/Text.app", {{"LSUIElement", std::string("YES")}});
    makeApplicationBundle(folder, "Applications/Daemon.app", {{"LSBackgroundOnly", true}});
    makeApplicationBundle(folder, "Applications/.Hidden.app");
    makeApplicationBundle(folder, "Applications/Own.app",
                          {{"CFBundleIdentifier", std::string("co.morvane.Tarvello")}});
    makeApplicationBundle(folder, "Applications/A/B/Deep2.app");
    makeApplicationBundle(folder, "Applications/A/B/C/Deep3.app");
    auto items = scanInstalledApplications(
        {{finder, secret}, {folder / "Applications", folder / "Home/Applications"}});
    std::vector<std::string> names;
    for (const auto& item : items) {
        names.push_back(item.name);
        EXPECT_TRUE(item.addedAt.has_value()) << item.name;
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Finder") << "the fixed places come first";
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Finder", "Agent", "Deep2", "Text"}))
        << "agents listed, background-only, hidden and own bundles not; two folders deep found, "
           "three not; a missing folder is no error";
}

TEST_F(LauncherApplicationScanTest, AddedDates) {
    struct Case {
        Values values;
        std::optional<Date> date;
    } cases[] = {
        {{Date{1}, Date{2}, Date{3}}, Date{1}},
        {{{}, Date{2}, Date{3}}, Date{2}},
        {{{}, {}, Date{3}}, Date{3}},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferredAddedDate(c.values), c.date);
    }

    auto bundle = makeApplicationBundle(folder, "Tool.app");
    auto link = folder.makeLink("Link.app", bundle);
    EXPECT_EQ(LauncherCatalog::applicationAddedDate(link, Values{.creationDate = Date{42}}),
              Date{42});
    EXPECT_EQ(LauncherCatalog::applicationAddedDate(bundle), Date{42})
        << "one cache entry under the resolved path, answered without reading the bundle";
    EXPECT_EQ(LauncherCatalog::applicationAddedDate(bundle, Values{}), std::nullopt);
    auto read = LauncherCatalog::applicationAddedDate(bundle);
    ASSERT_TRUE(read.has_value()) << "the cached date is gone: the bundle is read";
    EXPECT_NE(*read, Date{42});
    EXPECT_EQ(LauncherCatalog::applicationAddedDate(folder / "Gone.app"), std::nullopt);
}

TEST_F(LauncherApplicationScanTest, ProcessIdentity) {
    auto executable = makeApplicationBundle(folder, "wine.app") + "/Contents/MacOS/wine";
    auto processes = std::make_shared<platform::SimulatedProcessTable>();
    platform::ScopedServiceOverride<platform::ProcessTable> installedProcesses(processes);
    auto& table = *processes;
    platform::RunningApplicationState state;
    state.processIdentifier = 77;
    state.executablePath = folder / "wine.app/Contents/../Contents/MacOS/wine";
    platform::RunningApplication running(state);
    using platform::ProcessStartTime;
    const std::optional<ProcessStartTime> healthy = ProcessStartTime{1700000000, 5};
    struct Case {
        const char* name;
        std::optional<ProcessStartTime> startTime;
        std::optional<std::string> executablePath;
        int identifier;
        std::optional<std::pair<std::int64_t, std::int32_t>> start;
    } cases[] = {
        {"readable", healthy, executable, 77, std::pair<std::int64_t, std::int32_t>{1700000000, 5}},
        {"another identifier", healthy, executable, 78, std::nullopt},
        {"0 s", ProcessStartTime{0, 5}, executable, 77, std::nullopt},
        {"1,000,000 µs", ProcessStartTime{1, 1000000}, executable, 77, std::nullopt},
        {"seconds past the signed range", ProcessStartTime{-1, 0}, executable, 77,
         std::pair<std::int64_t, std::int32_t>{LLONG_MAX, 0}},
        {"another executable", healthy, folder / "other", 77, std::nullopt},
        {"gone", std::nullopt, std::nullopt, 77, std::nullopt},
    };
    for (const auto& c : cases) {
        for (std::int32_t pid : {77, 78}) {
            table.add({pid, c.startTime, c.executablePath});
        }
        auto identity = LauncherRuntimeProcessIdentity::capture(running, c.identifier);
        ASSERT_EQ(identity.has_value(), c.start.has_value()) << c.name;
        if (identity) {
            EXPECT_EQ(std::pair(identity->startTimeSeconds, identity->startTimeMicroseconds),
                      *c.start)
                << c.name;
            EXPECT_EQ(identity->executablePath, executable);
        }
    }
    table.add({77, healthy, executable});
    table.replaceAfterStartTimeReads(77, 1, {77, ProcessStartTime{1700000100, 0}, executable});
    EXPECT_FALSE(LauncherRuntimeProcessIdentity::capture(running, 77))
        << "the identifier was reused between the two reads";
}

} // namespace
