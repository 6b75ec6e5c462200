#include "launcher/files/LauncherFileSearchExclusions.h"

#include "LauncherFilesFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace tarvello {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

class LauncherFileSearchExclusionsTest : public testing::LauncherFilesTest {
protected:
    void touch(const std::string& relative, bool executable = false) {
        const auto path = inHome(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
        if (executable) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
        }
    }
    std::vector<std::string> poolPaths() {
        std::vector<std::string> paths;
        for (const auto& candidate : makeLauncherDotfilePool()) {
            paths.push_back(candidate.url);
        }
        return paths;
    }
};

TEST_F(LauncherFileSearchExclusionsTest, ThePoolHoldsHiddenItemsOfTheHomeFolderWithinBounds) {
    touch(".zshrc");
    touch(".config/a/b");
    touch(".config/1/2/3/4/deep");
    touch(".config/1/2/3/four");
    touch(".config/tool", true);
    touch(".config/App.app/Contents/inside");
    touch(".config/notes.swp");
    touch(".config/x.build/inside");
    touch(".cache/c");
    touch(".npm/n");
    touch(".tmp/t");
    touch(".Trash/old");
    touch("visible/.hidden");
    std::filesystem::create_symlink(inHome(".zshrc"), inHome(".link"));

    const auto paths = poolPaths();
    EXPECT_THAT(paths, Contains(inHome(".zshrc")));
    EXPECT_THAT(paths, Contains(inHome(".config/a/b")));
    EXPECT_THAT(paths, Contains(inHome(".config/1/2/3/four")));
    EXPECT_THAT(paths, Contains(inHome(".config/App.app")));
    for (const char* absent :
         {".config/1/2/3/4/deep", ".config/tool", ".config/notes.swp", ".config/App.app/Contents",
          ".config/x.build", ".cache", ".cache/c", ".npm/n", ".tmp", ".Trash", ".Trash/old",
          ".link", "visible/.hidden"}) {
        EXPECT_THAT(paths, Not(Contains(inHome(absent)))) << absent;
    }
    EXPECT_EQ(fileSystem->listingCount(inHome(".cache")), 0);

    env.defaults().set("TarvelloLauncherExcludesDeveloperFolders", false);
    EXPECT_THAT(poolPaths(), Contains(inHome(".Trash/old")));
}

TEST_F(LauncherFileSearchExclusionsTest, ThePoolStopsAtItsLimit) {
    folder.makeFolder("home/.many");
    for (int index = 0; index < 5000; ++index) {
        std::ofstream(inHome(".many/f" + std::to_string(index)));
    }
    EXPECT_EQ(makeLauncherDotfilePool().size(), launcherDotfilePoolLimit);
}

TEST_F(LauncherFileSearchExclusionsTest, BuildOutputIsRecognisedWithOneListingPerFolder) {
    touch("Work/build/App.build/x.o");
    touch("Work/build/report.txt");
    touch("Work/build/notes.txt");
    touch("Work/Build/plain.txt");

    LauncherBuildFolderVerdicts verdicts;
    EXPECT_TRUE(isInsideDeveloperBuildFolder("/p/Build/Products/Debug/x", verdicts));
    EXPECT_TRUE(isInsideDeveloperBuildFolder(inHome("Work/build/report.txt"), verdicts));
    EXPECT_TRUE(isInsideDeveloperBuildFolder(inHome("Work/build/notes.txt"), verdicts));
    EXPECT_FALSE(isInsideDeveloperBuildFolder(inHome("Work/Build/plain.txt"), verdicts));
    EXPECT_FALSE(isInsideDeveloperBuildFolder(inHome("Work/Build/plain.txt"), verdicts));
    EXPECT_EQ(fileSystem->listingCount(inHome("Work/build")), 1);
    EXPECT_EQ(fileSystem->listingCount(inHome("Work/Build")), 1);
}

TEST_F(LauncherFileSearchExclusionsTest, MissingFilesAndBuildOutputAreDropped) {
    touch("Work/kept.txt");
    touch("Work/build/Products/x");
    std::vector<LauncherFileSearch::RawCandidate> candidates(3);
    candidates[0].url = inHome("Work/kept.txt");
    candidates[1].url = inHome("Work/deleted.txt");
    candidates[2].url = inHome("Work/build/Products/x");

    const auto kept = dropMissingAndBuildFolderCandidates(candidates);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].url, inHome("Work/kept.txt"));
}

} // namespace
} // namespace tarvello
