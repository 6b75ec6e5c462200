#include "launcher/files/LauncherUserFolders.h"
#include "launcher/files/LauncherFolderSettings.h"

#include "LauncherFilesFixture.h"

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
namespace Keys = LauncherFolderKeys;
using Access = LauncherSecurityScopedAccess;

class LauncherUserFoldersTest : public testing::LauncherFilesTest {
protected:
    platform::PropertyDictionary storedBookmarks() {
        return env.defaults()
            .dictionary(Keys::userFolderBookmarks)
            .value_or(platform::PropertyDictionary{});
    }
    std::string projects() const { return inHome("Projects"); }
    std::string app() const { return inHome("Projects/App"); }
};

TEST_F(LauncherUserFoldersTest, AddingTwiceListsOnceAndRenewsTheBookmark) {
    addLauncherUserFolder(projects() + "/");
    const auto first = readLauncherUserFolderBookmarks().at(projects());
    addLauncherUserFolder(projects());

    EXPECT_THAT(*stored(Keys::userFolderPaths), ElementsAre(projects()));
    EXPECT_EQ(bookmarks->creationCount(), 2);
    EXPECT_NE(readLauncherUserFolderBookmarks().at(projects()), first);
}

TEST_F(LauncherUserFoldersTest, AFailedBookmarkKeepsThePathAndTheOlderBookmark) {
    addLauncherUserFolder(projects());
    const auto first = readLauncherUserFolderBookmarks();
    bookmarks->failCreation(projects(), "Operation not permitted");
    addLauncherUserFolder(projects());

    EXPECT_EQ(readLauncherUserFolderBookmarks(), first);
    EXPECT_THAT(env.log().lines(),
                ElementsAre("Launcher user folder bookmark creation failed for " + projects() +
                            ": Operation not permitted"));
}

TEST_F(LauncherUserFoldersTest, RemovingWritesOnlyWhatChanged) {
    addLauncherUserFolder(projects());
    bookmarks->failCreation(app(), "refused");
    addLauncherUserFolder(app());
    // Written back only when changed: a rewrite would drop this extra entry too.
    auto dictionary = storedBookmarks();
    dictionary["/elsewhere"] = platform::PropertyData{1};
    env.defaults().set(Keys::userFolderBookmarks, dictionary);

    removeLauncherUserFolder(app() + "/");
    EXPECT_THAT(*stored(Keys::userFolderPaths), ElementsAre(projects()));
    EXPECT_EQ(storedBookmarks().size(), 2u);

    removeLauncherUserFolder(projects());
    EXPECT_THAT(*stored(Keys::userFolderPaths), IsEmpty());
    EXPECT_EQ(storedBookmarks().size(), 1u);
}

TEST_F(LauncherUserFoldersTest, TheInnermostBookmarkHoldingAFolderIsStarted) {
    addLauncherUserFolder(projects());
    addLauncherUserFolder(app());

    const auto sources = Access::beginAccessing({app() + "/Sources"});
    EXPECT_THAT(sources.accesses, ElementsAre(Pair(app(), true)));

    // The inner folder is dropped before any bookmark is looked at.
    const auto both = Access::beginAccessing({projects(), app()});
    EXPECT_THAT(both.accesses, ElementsAre(Pair(projects(), true)));

    EXPECT_THAT(Access::beginAccessing({documents()}).accesses, IsEmpty());
}

TEST_F(LauncherUserFoldersTest, ResolutionOutcomes) {
    addLauncherUserFolder(projects());
    addLauncherUserFolder(app());
    addLauncherUserFolder(inHome("Notes"));
    bookmarks->relocate(projects(), inHome("Old/Projects"));
    bookmarks->setStale(app(), true);
    bookmarks->failResolution(inHome("Notes"), "No such file or directory");

    EXPECT_THAT(Access::beginAccessing({projects()}).accesses, IsEmpty());
    EXPECT_THAT(env.log().lines(), IsEmpty());
    EXPECT_THAT(Access::beginAccessing({inHome("Notes")}).accesses, IsEmpty());
    EXPECT_THAT(Access::beginAccessing({app() + "/x"}).accesses, ElementsAre(Pair(app(), true)));

    EXPECT_THAT(env.log().lines(),
                ElementsAre("Launcher user folder bookmark resolution failed: No such file or "
                            "directory",
                            "Launcher user folder bookmark is stale for " + app()));
}

TEST_F(LauncherUserFoldersTest, EndingStopsTheStartedAccessesInReverse) {
    for (const auto& name : {"A", "B", "C"}) {
        addLauncherUserFolder(inHome(name));
    }
    bookmarks->refuseStart(inHome("B"));
    const auto access = Access::beginAccessing({inHome("A"), inHome("B"), inHome("C")});
    EXPECT_THAT(access.accesses, ElementsAre(Pair(inHome("A"), true), Pair(inHome("B"), false),
                                             Pair(inHome("C"), true)));
    Access::endAccessing(access);

    using Call = std::pair<std::string, std::string>;
    EXPECT_THAT(bookmarks->accessLog(),
                ElementsAre(Call{"start", inHome("A")}, Call{"start", inHome("B")},
                            Call{"start", inHome("C")}, Call{"stop", inHome("C")},
                            Call{"stop", inHome("A")}));
    for (const auto& name : {"A", "B", "C"}) {
        EXPECT_EQ(bookmarks->accessBalance(inHome(name)), 0) << name;
    }
}

TEST_F(LauncherUserFoldersTest, ADamagedValueDeniesAccessButCostsNoBookmarkOnTheNextAdd) {
    addLauncherUserFolder(projects());
    auto dictionary = storedBookmarks();
    dictionary["/damaged"] = std::string("not data");
    env.defaults().set(Keys::userFolderBookmarks, dictionary);
    EXPECT_THAT(readLauncherUserFolderBookmarks(), IsEmpty());
    EXPECT_THAT(Access::beginAccessing({projects()}).accesses, IsEmpty());

    addLauncherUserFolder(app());
    const auto kept = storedBookmarks();
    EXPECT_TRUE(kept.contains(projects()));
    EXPECT_TRUE(kept.contains(app()));
    EXPECT_THAT(readLauncherUserFolderBookmarks(), IsEmpty());

    // Once the damaged value goes, both folders are reachable again.
    removeLauncherUserFolder("/damaged");
    EXPECT_THAT(Access::beginAccessing({projects(), inHome("Projects2")}).accesses,
                ElementsAre(Pair(projects(), true)));
    EXPECT_EQ(readLauncherUserFolderBookmarks().size(), 2u);
}

} // namespace
} // namespace tarvello
