#include "launcher/files/LauncherFolderConfiguration.h"
#include "launcher/files/LauncherFolderSettings.h"

#include "LauncherFilesFixture.h"
#include "platform/text/Normalization.h"

#include <fstream>

#include <gmock/gmock.h>

namespace tarvello {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace Keys = LauncherFolderKeys;

class LauncherFolderConfigurationTest : public testing::LauncherFilesTest {};

TEST_F(LauncherFolderConfigurationTest, NothingStoredListsThreeDefaultFoldersAwaitingAccess) {
    EXPECT_THAT(launcherDefaultFolderURLs(), ElementsAre(desktop(), documents(), downloads()));
    EXPECT_EQ(launcherAccessibleFolderURLs(), LauncherAccessibleFolders{});
    EXPECT_THAT(launcherUnauthorizedDefaultFolderURLs(),
                ElementsAre(desktop(), documents(), downloads()));
    EXPECT_FALSE(isLauncherFileAccessDenied());
}

// The desktop's user folders, wherever user-dirs.dirs puts them; one that does not exist has
// nothing to ask permission for.
TEST_F(LauncherFolderConfigurationTest,
       TheDesktopsUserFoldersAreTheDefaultsAndMissingOnesNeverWait) {
    const auto papers = folder.makeFolder("elsewhere/Papers");
    fileSystem->failOpen(papers, EACCES);
    const auto configuration = folder.makeFolder("config");
    env.process().setEnvironmentValue("XDG_CONFIG_HOME", configuration);
    std::ofstream(configuration + "/user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << papers << "\"\nXDG_DOWNLOAD_DIR=\"$HOME/Transfers\"\n";
    EXPECT_THAT(launcherDefaultFolderURLs(), ElementsAre(desktop(), papers, home + "/Transfers"));
    EXPECT_THAT(launcherUnauthorizedDefaultFolderURLs(), ElementsAre(desktop(), papers));
    EXPECT_TRUE(isInProtectedLauncherFolder(papers + "/a.txt"));
    EXPECT_FALSE(isInProtectedLauncherFolder(documents() + "/a.txt"));
}

// This desktop asks no consent: a default folder this user can open is authorised whatever was
// recorded, one it cannot open waits, and a removed one is neither.
TEST_F(LauncherFolderConfigurationTest, AReadableDefaultFolderIsAuthorisedWithoutAsking) {
    makeReadable(documents());
    makeReadable(downloads());
    store(Keys::deniedSystemFolderPaths, {downloads()});
    store(Keys::removedDefaultFolderPaths, {desktop()});
    EXPECT_THAT(launcherAccessibleFolderURLs().authorized, ElementsAre(documents(), downloads()));
    EXPECT_THAT(launcherUnauthorizedDefaultFolderURLs(), IsEmpty());
    EXPECT_FALSE(isLauncherFileAccessDenied());
    EXPECT_THAT(launcherFileSearchScopeURLs(launcherAccessibleFolderURLs().authorized, {}),
                ElementsAre(documents(), downloads()));

    env.defaults().removeObject(Keys::removedDefaultFolderPaths);
    EXPECT_THAT(launcherUnauthorizedDefaultFolderURLs(), ElementsAre(desktop()));
}

TEST_F(LauncherFolderConfigurationTest, AccessIsDeniedOnlyWhenEveryWaitingFolderWasRefused) {
    struct Case {
        std::vector<std::string> authorized;
        std::vector<std::string> denied;
        bool expected;
    };
    const std::vector<Case> cases = {
        {{}, {desktop(), documents(), downloads()}, true},
        {{desktop()}, {documents(), downloads()}, true},
        {{}, {desktop(), documents()}, false},
        {{desktop(), documents(), downloads()}, {}, false},
        {{}, {}, false},
    };
    for (const auto& c : cases) {
        store(Keys::authorizedSystemFolderPaths, c.authorized);
        store(Keys::deniedSystemFolderPaths, c.denied);
        EXPECT_EQ(isLauncherFileAccessDenied(), c.expected)
            << c.authorized.size() << " authorised, " << c.denied.size() << " denied";
    }
}

TEST_F(LauncherFolderConfigurationTest, RemovedButAuthorisedDocumentsIsInNoListAndRefusesItsFiles) {
    store(Keys::authorizedSystemFolderPaths, {documents()});
    store(Keys::removedDefaultFolderPaths, {documents()});
    const auto folders = launcherAccessibleFolderURLs();

    EXPECT_THAT(folders.authorized, IsEmpty());
    EXPECT_THAT(launcherUnauthorizedDefaultFolderURLs(), ElementsAre(desktop(), downloads()));
    EXPECT_FALSE(isURLWithinAccessibleLauncherFolders(documents() + "/a.txt", folders.authorized,
                                                      folders.user));
    EXPECT_TRUE(
        isURLWithinAccessibleLauncherFolders(documents() + "/a.txt", folders.authorized, {home}));
}

TEST_F(LauncherFolderConfigurationTest, ASiblingNamedLikeAProtectedFolderIsNotProtected) {
    EXPECT_TRUE(isURLWithinAccessibleLauncherFolders(inHome("Documents2/a.txt"), {}, {}));
    EXPECT_FALSE(isURLWithinAccessibleLauncherFolders(inHome("Documents/a.txt"), {}, {}));
    EXPECT_EQ(protectedLauncherFolderContainingURL(inHome("Documents/x/y")), documents());
    EXPECT_FALSE(isInProtectedLauncherFolder(inHome("Documents2")));
}

TEST_F(LauncherFolderConfigurationTest, SearchScopesKeepOnlyOutermostAccessibleFolders) {
    EXPECT_THAT(launcherFileSearchScopeURLs({desktop(), documents()}, {home}), ElementsAre(home));
    EXPECT_THAT(launcherFileSearchScopeURLs({documents()}, {}), ElementsAre(documents()));
    EXPECT_THAT(launcherFileSearchScopeURLs({}, {inHome("Downloads/Inbox"), "/srv/data/"}),
                ElementsAre(inHome("Downloads/Inbox"), "/srv/data"));

    EXPECT_THAT(outermostLauncherFolderURLs({documents(), desktop(), home}), ElementsAre(home));
    EXPECT_THAT(outermostLauncherFolderURLs({home, documents()}), ElementsAre(home));
    EXPECT_THAT(outermostLauncherFolderURLs(
                    {documents() + "/A", documents() + "/B", documents() + "/", documents()}),
                ElementsAre(documents()));
    EXPECT_THAT(outermostLauncherFolderURLs({desktop(), documents()}),
                ElementsAre(desktop(), documents()));
}

TEST_F(LauncherFolderConfigurationTest, DefaultFoldersAreRemovedAndRestoredOnlyThemselves) {
    removeLauncherDefaultFolder(documents() + "/Sub");
    EXPECT_FALSE(stored(Keys::removedDefaultFolderPaths));

    removeLauncherDefaultFolder(documents() + "/");
    EXPECT_THAT(*stored(Keys::removedDefaultFolderPaths), ElementsAre(documents()));
    // Unsorted on purpose: a second removal that changes nothing must not rewrite it.
    store(Keys::removedDefaultFolderPaths, {"~zz", documents()});
    removeLauncherDefaultFolder(documents());
    EXPECT_THAT(*stored(Keys::removedDefaultFolderPaths), ElementsAre("~zz", documents()));

    EXPECT_TRUE(restoreLauncherDefaultFolder(downloads()));
    EXPECT_THAT(*stored(Keys::removedDefaultFolderPaths), ElementsAre("~zz", documents()));
    EXPECT_FALSE(restoreLauncherDefaultFolder(inHome("Music")));
    EXPECT_TRUE(restoreLauncherDefaultFolder(documents()));
    EXPECT_THAT(*stored(Keys::removedDefaultFolderPaths), ElementsAre("~zz"));
    EXPECT_THAT(launcherDefaultFolderURLs(), ElementsAre(desktop(), documents(), downloads()));
}

TEST_F(LauncherFolderConfigurationTest, ExclusionNamesAreTrimmedAndRefusedWhenUnfit) {
    EXPECT_FALSE(addLauncherUserExclusionName(" node_modules "));
    EXPECT_FALSE(addLauncherUserExclusionName("a/b"));
    EXPECT_FALSE(addLauncherUserExclusionName(" \n"));
    EXPECT_TRUE(addLauncherUserExclusionName(" Notes "));
    EXPECT_FALSE(addLauncherUserExclusionName("Notes"));
    EXPECT_TRUE(addLauncherUserExclusionName("Archive"));
    EXPECT_THAT(*stored(Keys::userExclusionNames), ElementsAre("Notes", "Archive"));

    removeLauncherUserExclusionName(" Notes ");
    EXPECT_THAT(*stored(Keys::userExclusionNames), ElementsAre("Notes", "Archive"));
    removeLauncherUserExclusionName("Notes");
    EXPECT_THAT(*stored(Keys::userExclusionNames), ElementsAre("Archive"));
}

TEST_F(LauncherFolderConfigurationTest, FolderTitlesAndSubtitles) {
    struct Case {
        std::string url;
        std::string title;
        std::string subtitle;
    };
    const auto cloud = inHome("Library/Mobile Documents/com~apple~CloudDocs");
    const std::vector<Case> cases = {
        {home + "/", "Home", ""},
        {inHome("Projects"), "Projects", ""},
        {inHome("Work/Client"), "Client", "~/Work/Client"},
        {"/srv/data", "data", "/srv/data"},
        {cloud + "/Team/Plans", "Plans", "com~apple~CloudDocs/Team/Plans"},
        {"/", "/", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(launcherFolderDisplayName(c.url), c.title) << c.url;
        EXPECT_EQ(launcherFolderDisplayPath(c.url), c.subtitle) << c.url;
    }
    EXPECT_EQ(iCloudDriveRelativeDisplayPath(cloud), "com~apple~CloudDocs");
    EXPECT_FALSE(iCloudDriveRelativeDisplayPath(inHome("Projects")));
}

TEST_F(LauncherFolderConfigurationTest, KeysOfAnotherTypeReadAsEmpty) {
    env.defaults().set(Keys::authorizedSystemFolderPaths,
                       platform::PropertyDictionary{{"a", documents()}});
    env.defaults().set(Keys::deniedSystemFolderPaths, platform::PropertyArray{1, 2});
    env.defaults().set(Keys::userFolderPaths, std::string(home));
    env.defaults().set(Keys::removedDefaultFolderPaths, 7);

    EXPECT_THAT(readLauncherAuthorizedSystemFolderURLs(), IsEmpty());
    EXPECT_THAT(readLauncherDeniedSystemFolderURLs(), IsEmpty());
    EXPECT_THAT(readLauncherUserFolderURLs(), IsEmpty());
    EXPECT_THAT(launcherDefaultFolderURLs(), ElementsAre(desktop(), documents(), downloads()));
}

TEST_F(LauncherFolderConfigurationTest, ComposedAndDecomposedPathsAgree) {
    const auto composedHome = folder.makeFolder("Zo\u00e9");
    for (const auto* name : {"Desktop", "Documents", "Downloads"}) {
        fileSystem->failOpen(folder.makeFolder(std::string("Zo\u00e9/") + name), EACCES);
    }
    env.process().setEnvironmentValue("HOME", composedHome);
    const auto decomposedDocuments = platform::normalizedNFD(composedHome + "/Documents");
    ASSERT_NE(decomposedDocuments, composedHome + "/Documents");
    store(Keys::authorizedSystemFolderPaths, {decomposedDocuments});

    EXPECT_THAT(launcherUnauthorizedDefaultFolderURLs(),
                ElementsAre(composedHome + "/Desktop", composedHome + "/Downloads"));
    EXPECT_TRUE(isURLWithinAccessibleLauncherFolders(composedHome + "/Documents/a.txt",
                                                     {decomposedDocuments}, {}));
    EXPECT_TRUE(
        isURLEqualToOrInsideFolder(platform::normalizedNFD(composedHome + "/x"), composedHome));
}

TEST_F(LauncherFolderConfigurationTest, DemoModeReportsNoConfiguredFolders) {
    store(Keys::authorizedSystemFolderPaths, {documents()});
    store(Keys::deniedSystemFolderPaths, {desktop(), downloads()});
    store(Keys::userFolderPaths, {inHome("Work")});
    enableDemoMode();

    EXPECT_THAT(launcherDefaultFolderURLs(), IsEmpty());
    EXPECT_EQ(launcherAccessibleFolderURLs(), LauncherAccessibleFolders{});
    EXPECT_THAT(launcherUnauthorizedDefaultFolderURLs(), IsEmpty());
    EXPECT_FALSE(isLauncherFileAccessDenied());
    EXPECT_THAT(readLauncherUserFolderURLs(), IsEmpty());
    EXPECT_THAT(launcherFileSearchScopeURLs({documents()}, {inHome("Work")}), IsEmpty());
    EXPECT_THAT(readLauncherAuthorizedSystemFolderURLs(), ElementsAre(documents()));
}

} // namespace
} // namespace tarvello
