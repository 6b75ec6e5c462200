#include "launcher/files/LauncherFolderAccess.h"
#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherFolderSettings.h"

#include "LauncherFilesFixture.h"
#include "support/RealWaits.h"

#include <gmock/gmock.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace Keys = LauncherFolderKeys;

class LauncherFolderAccessTest : public testing::LauncherFilesTest {
protected:
    LauncherFolderAccessTest() {
        setLauncherFolderAccessActivation([this] { ++activations; });
    }
    ~LauncherFolderAccessTest() override { setLauncherFolderAccessActivation({}); }

    void makeFiles(const std::string& folderPath, int count) {
        for (int index = 0; index < count; ++index) {
            std::ofstream(folderPath + "/file" + std::to_string(index) + ".txt") << index;
        }
    }

    struct Answer {
        std::optional<bool> value;
        LauncherFolderAccessCompletion completion() {
            return [this](bool result) { value = result; };
        }
    };

    int activations = 0;
};

struct Controller {
    int reloads = 0;
    void reloadAfterFolderChange() { ++reloads; }
};

TEST_F(LauncherFolderAccessTest, AURLOutsideTheProtectedFoldersIsAllowedAtOnce) {
    Answer answer;
    requestLauncherFolderAccess(inHome("Projects/a.txt"), answer.completion());

    EXPECT_EQ(answer.value, true);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(fileSystem->listingCount(), 0);
    EXPECT_FALSE(stored(Keys::authorizedSystemFolderPaths));
}

TEST_F(LauncherFolderAccessTest, AFolderAddedInsideDocumentsRecordsDocumentsThenReloads) {
    auto controller = std::make_shared<Controller>();
    requestAccessForAddedLauncherFolder(documents() + "/Reports",
                                        std::weak_ptr<Controller>(controller));
    EXPECT_EQ(controller->reloads, 0);
    env.scheduler().runUntilIdle();

    EXPECT_EQ(activations, 1);
    EXPECT_EQ(fileSystem->listingCount(documents()), 1);
    EXPECT_THAT(*stored(Keys::authorizedSystemFolderPaths), ElementsAre(documents()));
    EXPECT_THAT(*stored(Keys::deniedSystemFolderPaths), IsEmpty());
    EXPECT_EQ(controller->reloads, 1);
}

TEST_F(LauncherFolderAccessTest, AReleasedControllerIsNotReloaded) {
    auto controller = std::make_shared<Controller>();
    requestAccessForAddedLauncherFolder(documents(), std::weak_ptr<Controller>(controller));
    controller.reset();
    env.scheduler().runUntilIdle();
    EXPECT_THAT(*stored(Keys::authorizedSystemFolderPaths), ElementsAre(documents()));

    auto outside = std::make_shared<Controller>();
    requestAccessForAddedLauncherFolder("/srv/data", std::weak_ptr<Controller>(outside));
    EXPECT_EQ(outside->reloads, 1);
}

TEST_F(LauncherFolderAccessTest, ReadableFoldersAreAuthorisedWhateverTheirEntries) {
    // Empty; holding a dangling link; holding ten entries of which only eight are opened.
    std::filesystem::create_symlink(inHome("nowhere"), documents() + "/dangling");
    makeFiles(downloads(), 10);

    EXPECT_TRUE(probeLauncherFolderAccess(desktop()));
    EXPECT_TRUE(probeLauncherFolderAccess(documents()));
    EXPECT_TRUE(probeLauncherFolderAccess(downloads()));

    EXPECT_EQ(fileSystem->openCount(), 1 + 8);
    EXPECT_THAT(env.log().lines(),
                ElementsAre("Launcher folder access probe succeeded for " + desktop(),
                            "Launcher folder access probe succeeded for " + documents(),
                            "Launcher folder access probe succeeded for " + downloads()));
}

// No consent is asked on this desktop: a default folder the home lacks is nothing withheld,
// and the user is not told to grant access in a setting that does not exist.
TEST_F(LauncherFolderAccessTest, AMissingDefaultFolderIsNoDenial) {
    std::filesystem::remove_all(desktop());
    std::filesystem::remove_all(downloads());
    std::ofstream(downloads()) << "a file where the folder would be";

    EXPECT_TRUE(probeAndRecordLauncherFolderAccess(desktop()));
    EXPECT_TRUE(probeAndRecordLauncherFolderAccess(documents()));
    EXPECT_TRUE(probeAndRecordLauncherFolderAccess(downloads()));

    EXPECT_THAT(*stored(Keys::deniedSystemFolderPaths), IsEmpty());
    EXPECT_TRUE(launcherUnauthorizedDefaultFolderURLs().empty());
    EXPECT_FALSE(isLauncherFileAccessDenied());
    EXPECT_EQ(env.log().lines().front(),
              "Launcher folder access probe found no folder at " + desktop());
}

TEST_F(LauncherFolderAccessTest, FailuresAreLoggedWithTheSystemsText) {
    fileSystem->failListing(desktop(), EACCES);
    makeFiles(documents(), 2);
    fileSystem->failOpen(documents() + "/file0.txt", EPERM);
    ::mkfifo((documents() + "/pipe").c_str(), 0600);

    EXPECT_FALSE(probeLauncherFolderAccess(desktop()));
    EXPECT_TRUE(probeLauncherFolderAccess(documents()));

    EXPECT_THAT(
        env.log().lines(),
        ElementsAre("Launcher folder access probe failed for " + desktop() + ": Permission denied",
                    "Launcher folder item access probe failed for " + documents() +
                        "/file0.txt: Operation not permitted",
                    "Launcher folder access probe succeeded for " + documents()));
}

TEST_F(LauncherFolderAccessTest, PendingFoldersAreProbedAndEachVerdictRecorded) {
    store(Keys::authorizedSystemFolderPaths, {documents()});
    fileSystem->failListing(desktop(), EPERM);
    Answer answer;
    requestLauncherPendingFoldersAccess(answer.completion());
    EXPECT_FALSE(answer.value);
    env.scheduler().runUntilIdle();

    EXPECT_EQ(answer.value, true);
    EXPECT_EQ(activations, 1);
    EXPECT_THAT(*stored(Keys::authorizedSystemFolderPaths), ElementsAre(documents(), downloads()));
    EXPECT_THAT(*stored(Keys::deniedSystemFolderPaths), ElementsAre(desktop()));

    // Nothing pending any more but the refused Desktop, which still cannot be read.
    Answer recheck;
    env.defaults().removeObject(Keys::authorizedSystemFolderPaths);
    store(Keys::deniedSystemFolderPaths, {desktop()});
    recheckLauncherDeniedFoldersAccess(recheck.completion());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(recheck.value, false);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(stored(Keys::authorizedSystemFolderPaths));
    EXPECT_THAT(*stored(Keys::deniedSystemFolderPaths), ElementsAre(desktop()));

    fileSystem->failListing(desktop(), 0);
    recheckLauncherDeniedFoldersAccess(recheck.completion());
    env.scheduler().runUntilIdle();
    EXPECT_EQ(recheck.value, true);
    EXPECT_THAT(*stored(Keys::authorizedSystemFolderPaths), ElementsAre(desktop()));
    EXPECT_THAT(*stored(Keys::deniedSystemFolderPaths), IsEmpty());
}

TEST_F(LauncherFolderAccessTest, NothingToProbeAnswersFalseOnTheMainQueue) {
    store(Keys::authorizedSystemFolderPaths, {desktop(), documents(), downloads()});
    Answer pending, recheck;
    requestLauncherPendingFoldersAccess(pending.completion());
    recheckLauncherDeniedFoldersAccess(recheck.completion());
    EXPECT_FALSE(pending.value || recheck.value);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(pending.value, false);
    EXPECT_EQ(recheck.value, false);
    EXPECT_EQ(fileSystem->listingCount(), 0);
}

TEST_F(LauncherFolderAccessTest, DemoModeProbesNothing) {
    enableDemoMode();
    Answer single, pending;
    auto controller = std::make_shared<Controller>();
    requestLauncherFolderAccess(documents(), single.completion());
    EXPECT_EQ(single.value, false);
    requestAccessForAddedLauncherFolder(documents(), std::weak_ptr<Controller>(controller));
    EXPECT_EQ(controller->reloads, 1);
    requestLauncherPendingFoldersAccess(pending.completion());
    env.scheduler().runUntilIdle();

    EXPECT_EQ(pending.value, false);
    EXPECT_EQ(fileSystem->listingCount(), 0);
    EXPECT_EQ(activations, 0);
    EXPECT_FALSE(stored(Keys::authorizedSystemFolderPaths));
}

TEST_F(LauncherFolderAccessTest, ConcurrentProbesKeepEveryVerdict) {
    // Each thread records its own folders; an unguarded read-modify-write loses some of them.
    constexpr int perThread = 60;
    std::vector<std::string> readable, refused;
    for (int index = 0; index < perThread; ++index) {
        readable.push_back(folder.makeFolder("r/" + std::to_string(100 + index)));
        refused.push_back(folder / ("d/" + std::to_string(100 + index)));
        fileSystem->failListing(refused.back(), EACCES);
    }
    testing::RealThreads threads;
    for (const auto* targets : {&readable, &refused}) {
        threads.start([targets] {
            for (const auto& target : *targets) {
                probeAndRecordLauncherFolderAccess(target);
            }
        });
    }
    threads.joinAll("probes");

    EXPECT_EQ(*stored(Keys::authorizedSystemFolderPaths), readable);
    EXPECT_EQ(*stored(Keys::deniedSystemFolderPaths), refused);
}

} // namespace
} // namespace tarvello
