#include "launcher/catalog/LauncherBundleApplicationSource.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "launcher/catalog/LauncherApplicationIndex.h"
#include "launcher/catalog/LauncherFileServices.h"
#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedMetadataIndex.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::PropertyDictionary;
using Source = LauncherBundleApplicationSource;

namespace {

TEST(LauncherBundleApplicationSourceTest, PathRules) {
    struct Case {
        const char* path;
        bool passes;
    } cases[] = {
        {"/Applications/Notes.app", true},
        {"/Applications/Notes.APP", true},
        {"/Applications/Notes", false},
        {"/Applications/Xcode.app/Contents/Applications/Instruments.app", true},
        {"/Applications/Xcode.app/Contents/Developer/Applications/Simulator.app", true},
        {"/Applications/Foo.app/Contents/Library/LoginItems/Helper.app", false},
        {"/u/DerivedData/Demo-abc/Build/Products/Debug/Demo.app", true},
        {"/u/DerivedData/Demo-abc/Build/Intermediates.noindex/Demo.app", false},
        {"/u/DerivedData/Demo-abc/Build/Products/Debug/Demo.app/Plugins/Inner.app", false},
        {"/u/NODE_MODULES/tool/Tool.app", false},
        {"/u/.Trash/Old.app", false},
        {"/u/.trash/Old.app", false},
        {"/u/Pods/Lib.app", false},
        {"/u/Carthage/Build/Lib.app", false},
        {"/u/proj/.build/Tool.app", false},
        {"/u/proj/SourcePackages/Tool.app", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Source::passesPathRules(c.path), c.passes) << c.path;
    }
}

class LauncherBundleApplicationSourceFixture : public ::testing::Test {
protected:
    TestEnvironment env;
    platform::ScopedDesktop desktop{platform::SimulatedDesktop::make()};
    TemporaryFolder folder;
    std::shared_ptr<platform::SimulatedMetadataIndex> metadata =
        std::make_shared<platform::SimulatedMetadataIndex>();
};

std::vector<std::string> paths(const std::vector<LauncherApplicationItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(*item.installedApplicationURL());
    }
    return result;
}

TEST_F(LauncherBundleApplicationSourceFixture, ChecksEveryBundleOnDisk) {
    auto notes = makeApplicationBundle(
        folder, "A/Notes.app", {{"CFBundleIdentifier", std::string(" com.example.Notes ")}});
    auto menu = makeApplicationBundle(folder, "A/Menu.app", {{"LSUIElement", true}});
    auto daemon = makeApplicationBundle(folder, "A/Daemon.app", {{"LSBackgroundOnly", true}});
    auto phone = makeApplicationBundle(folder, "A/Phone.app", {{"LSRequiresIPhoneOS", true}});
    auto bare = folder.makeFolder("A/Bare.app");
    auto link = folder.makeLink("Link.app", notes);
    Source source(metadata);
    auto items = source.validatedApplicationItems(
        {link, notes, folder / "Gone.app", daemon, phone, bare, menu});
    EXPECT_EQ(paths(items), (std::vector<std::string>{notes, menu}))
        << "the link and its target once, as the first; background-only, phone-only, "
           "bundles without information and missing ones dropped; agents kept";
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].bundleIdentifier, "com.example.Notes");
    EXPECT_EQ(items[0].name, "Notes");
    EXPECT_TRUE(items[0].addedAt.has_value());
    EXPECT_FALSE(items[0].runningState.has_value());
}

// A file side that lets the Launcher read one folder.
class OneFolderFileServices final : public LauncherFileServices {
public:
    explicit OneFolderFileServices(std::string folder) : folder_(std::move(folder)) {}
    LauncherAccessibleFolders accessibleFolders() override { return {{folder_}, {}}; }

private:
    std::string folder_;
};

TEST_F(LauncherBundleApplicationSourceFixture, TheIndexGathersThroughTheLiveQuery) {
    platform::ScopedServiceOverride<LauncherFileServices> files(
        std::make_shared<OneFolderFileServices>(folder.path()));
    auto notes = makeApplicationBundle(folder, "Notes.app");
    metadata->addItem({.path = notes, .contentTypeTree = {"com.apple.application-bundle"}});
    metadata->addItem({.path = folder / "Report.pdf", .contentTypeTree = {"public.data"}});
    metadata->setLocationlessLiveResultCount(2);
    metadata->setLiveGatheringTime(1.0);
    int writes = 0;
    auto index = LauncherApplicationIndex::make(
        std::make_shared<Source>(metadata),
        {[] { return std::vector<LauncherApplicationIndex::Record>{}; },
         [&writes](const auto&) { return ++writes > 0; }});
    std::vector<std::pair<std::vector<std::string>, bool>> answers;
    auto request = [&] {
        index->refreshIfNeeded(
            [&](const auto& items, bool isFinal) { answers.emplace_back(paths(items), isFinal); });
    };
    request();
    env.scheduler().advance(1.0);
    EXPECT_TRUE(answers.empty()) << "still gathering";
    env.scheduler().advance(0.3);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(std::vector<std::string>{notes}, true))
        << "results without a place are skipped";
    EXPECT_EQ(writes, 1);
    auto queries = metadata->queries();
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].query, Source::predicate);
    EXPECT_NE(std::find(queries[0].scope.begin(), queries[0].scope.end(), folder.path()),
              queries[0].scope.end());

    metadata->setLiveGatheringTime(std::nullopt); // gathers for ever
    index->invalidate();
    answers.clear();
    request();
    env.scheduler().advance(13.4);
    EXPECT_EQ(answers.size(), 1u) << "only the provisional list so far";
    env.scheduler().advance(0.2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::make_pair(std::vector<std::string>{notes}, true))
        << "the cut-off query's results are handed out";
    EXPECT_EQ(writes, 1) << "but not kept";
}

} // namespace
