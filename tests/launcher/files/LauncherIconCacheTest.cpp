#include "launcher/files/LauncherIconCache.h"

#include "platform/sim/SimulatedDesktop.h"
#include "platform/sim/SimulatedFileIconSource.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include "LauncherFilesFixture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace tarvello {
namespace {

using platform::SimulatedIconImage;
using ::testing::ElementsAre;

const SimulatedIconImage& shown(const platform::IconImageRef& image) {
    return dynamic_cast<const SimulatedIconImage&>(*image);
}

class LauncherIconCacheTest : public ::testing::Test {
protected:
    LauncherIconCacheTest() { desktop->addDisplay({.id = 1, .backingScaleFactor = 3}); }

    std::string file(const std::string& name, double secondsSince2001 = 800'000'000.7) {
        const auto path = folder / name;
        std::ofstream(path) << "x";
        setModified(path, secondsSince2001);
        return path;
    }
    static void setModified(const std::string& path, double secondsSince2001) {
        using namespace std::chrono;
        const auto unix =
            duration<double>(secondsSince2001 + platform::Date::unixTimeOfReferenceDate);
        std::filesystem::last_write_time(
            path, file_clock::from_sys(sys_time<nanoseconds>(duration_cast<nanoseconds>(unix))));
    }
    auto recorder(std::string name) {
        return [events = events, name](const platform::IconImageRef& image) {
            events->push_back(name + ":" + (image ? shown(image).path : "-"));
        };
    }
    void run() { env.scheduler().runUntilIdle(); }

    testing::TestEnvironment env;
    testing::TemporaryFolder folder;
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{desktop};
    std::shared_ptr<platform::SimulatedFileIconSource> source =
        std::make_shared<platform::SimulatedFileIconSource>();
    platform::ScopedServiceOverride<platform::FileIconSource> sourceOverride{source};
    std::shared_ptr<LauncherIconCache> cache = LauncherIconCache::make();
    std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
};

TEST_F(LauncherIconCacheTest, KeysCostsAndStamps) {
    EXPECT_EQ(LauncherIconCache::cacheKey("/Users/a/Report.pdf", 60, 800000000),
              "/Users/a/Report.pdf|60|800000000");
    EXPECT_EQ(LauncherIconCache::cacheKey("/a", 59.6, 0),
              LauncherIconCache::cacheKey("/a", 60.4, 0));
    EXPECT_EQ(LauncherIconCache::cacheKey("/a", 0.5, 0), "/a|1|0");
    EXPECT_EQ(LauncherIconCache::cost(60), 14'400u);
    EXPECT_EQ(LauncherIconCache::cost(14), 784u);
    EXPECT_EQ(LauncherIconCache::cost(0.4), 1u);
    EXPECT_EQ(LauncherIconCache::cost(0), 1u);

    const auto report = file("Report.pdf");
    EXPECT_EQ(LauncherIconCache::modificationStamp(report), 800'000'000);
    EXPECT_EQ(LauncherIconCache::modificationStamp(folder / "missing.pdf"), 0);
}

TEST_F(LauncherIconCacheTest, RequestsWhileRenderingShareOneRendering) {
    const auto report = file("Report.pdf");
    const auto first = cache->icon(report, 60, recorder("first"));
    EXPECT_EQ(shown(first).kind, SimulatedIconImage::Kind::icon);
    cache->icon(report, 59.6, recorder("second"));
    cache->icon(report, 60.4); // joins without a handler
    EXPECT_EQ(source->renderCount(), 0);

    run();
    EXPECT_EQ(source->renderCount(), 1);
    ASSERT_THAT(*events, ElementsAre("first:" + report, "second:" + report));

    // The thumbnail is what the cache answers now, with no handler called and nothing rendered.
    const auto again = cache->icon(report, 60, recorder("third"));
    EXPECT_EQ(shown(again).kind, SimulatedIconImage::Kind::thumbnail);
    EXPECT_DOUBLE_EQ(shown(again).scale, 3);
    EXPECT_DOUBLE_EQ(shown(again).side(), 60);
    run();
    EXPECT_EQ(events->size(), 2u);
    EXPECT_EQ(source->renderCount(), 1);
}

TEST_F(LauncherIconCacheTest, ARequestWithoutHandlerStillRendersAndCaches) {
    const auto notes = file("notes.txt");
    cache->icon(notes, 16);
    run();
    EXPECT_EQ(source->renderCount(), 1);
    EXPECT_EQ(shown(cache->icon(notes, 16)).kind, SimulatedIconImage::Kind::thumbnail);
}

TEST_F(LauncherIconCacheTest, ALinkSharesItsTargetsEntryAndAResavedFileRendersAgain) {
    const auto report = file("Report.pdf");
    std::filesystem::create_symlink(report, folder / "link.pdf");
    cache->icon(report, 60);
    run();
    EXPECT_EQ(shown(cache->icon(folder / "link.pdf", 60)).kind,
              SimulatedIconImage::Kind::thumbnail);

    setModified(report, 800'000'100);
    cache->icon(report, 60, recorder("resaved"));
    run();
    EXPECT_EQ(source->renderCount(), 2);
    EXPECT_THAT(*events, ElementsAre("resaved:" + report));
}

// Requests remember how a path resolved; a link turned to another file of the same age must
// still reach that file, not the first one's cached thumbnail.
TEST_F(LauncherIconCacheTest, ARetargetedLinkReachesItsNewFile) {
    const auto first = file("First.pdf");
    const auto second = file("Second.pdf");
    const std::string link = folder / "link.pdf";
    std::filesystem::create_symlink(first, link);
    cache->icon(link, 60);
    run();
    EXPECT_EQ(shown(cache->icon(link, 60)).path, first);

    std::filesystem::remove(link);
    std::filesystem::create_symlink(second, link);
    cache->icon(link, 60, recorder("retargeted"));
    run();
    EXPECT_THAT(*events, ElementsAre("retargeted:" + second));
    EXPECT_EQ(shown(cache->icon(link, 60)).path, second);
}

TEST_F(LauncherIconCacheTest, FoldersPackagesAndApplicationsGetTheIconAtOnce) {
    const std::vector<std::string> paths = {folder.makeFolder("Folder"),
                                            folder.makeFolder("Project.xcodeproj"),
                                            folder.makeFolder("Tool.app"), file("X.APP")};
    for (const auto& path : paths) {
        cache->icon(path, 14, recorder("never"));
    }
    const int icons = source->iconCount();
    for (const auto& path : paths) {
        EXPECT_EQ(shown(cache->icon(path, 14)).kind, SimulatedIconImage::Kind::icon) << path;
    }
    run();
    EXPECT_EQ(source->iconCount(), icons); // answered from the cache
    EXPECT_EQ(source->renderCount(), 0);
    EXPECT_TRUE(events->empty());
}

// A grid filling a page asks without decoding: a miss answers nothing and hands the icon, then a
// file's thumbnail, to the handler; a hit answers at once and calls nobody.
TEST_F(LauncherIconCacheTest, AnAskWithoutDecodingLoadsAMissInTheBackground) {
    const auto tool = folder.makeFolder("Tool.app");
    const auto report = file("Report.pdf");
    const int icons = source->iconCount();
    EXPECT_EQ(cache->cachedIconOrLoadLater(tool, 60, recorder("tool")), nullptr);
    EXPECT_EQ(cache->cachedIconOrLoadLater(report, 60, recorder("report")), nullptr);
    EXPECT_EQ(source->iconCount(), icons);

    run();
    EXPECT_THAT(*events, ElementsAre("tool:" + tool, "report:" + report, "report:" + report));
    EXPECT_EQ(shown(cache->cachedIconOrLoadLater(tool, 60, recorder("never"))).kind,
              SimulatedIconImage::Kind::icon);
    EXPECT_EQ(shown(cache->cachedIconOrLoadLater(report, 60, recorder("never"))).kind,
              SimulatedIconImage::Kind::thumbnail);
    run();
    EXPECT_EQ(events->size(), 3u);
}

TEST_F(LauncherIconCacheTest, AFailedThumbnailLeavesTheIconCachedAndDelivered) {
    const auto broken = file("broken.png");
    source->refuseThumbnail(broken);
    cache->icon(broken, 60, recorder("handler"));
    run();
    EXPECT_THAT(*events, ElementsAre("handler:" + broken));
    EXPECT_EQ(shown(cache->icon(broken, 60)).kind, SimulatedIconImage::Kind::icon);
    EXPECT_EQ(source->renderCount(), 1);
}

TEST_F(LauncherIconCacheTest, WithoutADisplayThumbnailsAreRenderedAtScaleTwo) {
    desktop->removeDisplay(1);
    const auto notes = file("notes.txt");
    cache->icon(notes, 60);
    run();
    EXPECT_DOUBLE_EQ(shown(cache->icon(notes, 60)).scale, 2);
}

TEST_F(LauncherIconCacheTest, AReleasedCacheRendersNothing) {
    cache->icon(file("notes.txt"), 60, recorder("handler"));
    cache.reset();
    run();
    EXPECT_EQ(source->renderCount(), 0);
    EXPECT_TRUE(events->empty());
}

TEST_F(LauncherIconCacheTest, PrewarmCompletesAfterTheRenderingsItWaitsFor) {
    bool emptyDone = false;
    cache->prewarmIcons({}, 60, [&] { emptyDone = true; });
    EXPECT_TRUE(emptyDone); // at once, on the caller's thread

    const auto cached = file("cached.txt");
    cache->icon(cached, 60);
    run();
    const auto report = file("Report.pdf");
    std::filesystem::create_symlink(report, folder / "link.pdf");
    source->closeRenderGate();
    int completions = 0;
    cache->prewarmIcons({report, folder / "link.pdf", cached, folder.makeFolder("Folder")}, 60,
                        [&] {
                            ++completions;
                            events->push_back("done");
                        });
    run();
    EXPECT_EQ(completions, 0); // the Report.pdf rendering waits at the gate
    EXPECT_EQ(source->waitingRenderCount(), 1);

    source->openRenderGate();
    run();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(source->renderCount(), 2); // cached.txt earlier, Report.pdf once for both names
    EXPECT_EQ(shown(cache->icon(folder / "link.pdf", 60)).kind,
              SimulatedIconImage::Kind::thumbnail);
}

TEST_F(LauncherIconCacheTest, TheStoreKeepsWithinItsCountAndCost) {
    LauncherIconStore store(3, 100);
    const auto image =
        std::make_shared<SimulatedIconImage>(SimulatedIconImage::Kind::icon, "/a", 1);
    for (const char* key : {"a", "b", "c", "d"}) {
        store.store(key, image, 10);
    }
    EXPECT_EQ(store.count(), 3u);
    EXPECT_EQ(store.image("a"), nullptr);
    store.image("b"); // used: "c" is the oldest now
    store.store("e", image, 80);
    EXPECT_EQ(store.totalCost(), 100u);
    EXPECT_NE(store.image("b"), nullptr);
    EXPECT_EQ(store.image("c"), nullptr);
    store.store("f", image, 95); // over the cost: only the newest stays
    EXPECT_EQ(store.count(), 1u);
}

} // namespace
} // namespace tarvello
