#include "CatalogTestSupport.h"

#include "launcher/catalog/CanonicalPathResolver.h"
#include "platform/fs/FileStatus.h"
#include "platform/fs/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <string>
#include <thread>
#include <vector>

using namespace tarvello;
using namespace tarvello::testing;

namespace {

TEST(CanonicalPathResolverTest, AgreesWithTheFileSystemWalkWhileReusingResolvedFolders) {
    TemporaryFolder folder;
    folder.makeFolder("Volume/Apps/Editor.app");
    folder.makeFolder("Volume/Other/Tool.app");
    folder.makeLink("Apps", folder / "Volume/Apps");
    folder.makeLink("Volume/Relative", "Apps");
    folder.makeLink("Volume/Up", "../Volume/Other");
    folder.makeLink("Chain", folder / "Volume/Relative");
    folder.makeLink("Volume/Apps/Linked.app", "../Other/Tool.app");
    folder.makeLink("Loop", folder / "Loop");

    const std::string paths[] = {
        folder / "Apps/Editor.app",
        folder / "Apps/./Editor.app/",
        folder / "Apps/Missing/../Editor.app",
        folder / "Volume/Relative/Editor.app",
        folder / "Volume/Up/Tool.app",
        folder / "Chain/Editor.app",
        folder / "Apps/Linked.app",
        folder / "Chain/Linked.app",
        folder / "Apps/Gone.app/Contents",
        folder / "Loop/Game.app",
        folder / "Apps/Editor.app/../Editor.app",
        "/",
        "/Applications/Notes.app",
        "relative/Notes.app",
    };
    CanonicalPathResolver resolver;
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& path : paths) {
            EXPECT_EQ(resolver.canonicalPath(path), platform::canonicalPath(path)) << path;
        }
    }
    EXPECT_EQ(resolver.canonicalPath(folder / "Chain/Linked.app"),
              folder / "Volume/Other/Tool.app");
}

TEST(CanonicalPathResolverTest, AFolderOfManyApplicationsIsReadOnceWithTheSameAnswers) {
    TemporaryFolder folder;
    folder.makeFolder("Other/Tool.app");
    std::vector<std::string> paths;
    for (int index = 0; index < 150; ++index) {
        auto name = "Apps/App" + std::to_string(index) + ".app";
        if (index % 10 == 3) {
            folder.makeLink(name, folder / "Other/Tool.app");
        } else if (index % 10 != 7) { // every tenth one is missing
            folder.makeFolder(name);
        }
        paths.push_back(folder / name);
    }
    paths.push_back(folder / "Apps/App3.app/Contents/../../App13.app");
    CanonicalPathResolver resolver;
    for (const auto& path : paths) {
        EXPECT_EQ(resolver.canonicalPath(path), platform::canonicalPath(path)) << path;
    }
    // Resolvers on several threads share the listing one of them read.
    CanonicalPathResolver::SharedListings listings;
    std::vector<std::vector<std::string>> answers(4);
    std::vector<std::thread> threads;
    for (auto& answered : answers) {
        threads.emplace_back([&] {
            CanonicalPathResolver shared(&listings);
            for (const auto& path : paths) {
                answered.push_back(shared.canonicalPath(path));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& answered : answers) {
        ASSERT_EQ(answered.size(), paths.size());
        for (std::size_t index = 0; index < paths.size(); ++index) {
            EXPECT_EQ(answered[index], platform::canonicalPath(paths[index])) << paths[index];
        }
    }
    // A link made after the listing was read is still one to a later resolver.
    folder.makeLink("Apps/Late.app", folder / "Other/Tool.app");
    EXPECT_EQ(CanonicalPathResolver().canonicalPath(folder / "Apps/Late.app"),
              folder / "Other/Tool.app");
}

TEST(CanonicalPathResolverTest, LooksInsideAnApplicationAsAWalkOfItsWholePathDoes) {
    TemporaryFolder folder;
    folder.makeFolder("Apps/Wrapped.app/Wrapper");
    folder.makeFolder("Elsewhere/Wrapper");
    folder.makeFolder("Apps/Linked.app");
    folder.makeLink("Apps/Linked.app/Wrapper", folder / "Elsewhere/Wrapper");
    folder.makeFolder("Apps/Dangling.app");
    folder.makeLink("Apps/Dangling.app/Wrapper", folder / "Gone");
    folder.makeFolder("Apps/File.app");
    std::ofstream(folder / "Apps/File.app/Wrapper") << "not a folder";
    folder.makeFolder("Apps/Plain.app");
    folder.makeLink("Apps/Alias.app", folder / "Elsewhere");
    folder.makeLink("Shortcut", folder / "Apps");
    const std::string applications[] = {
        "Apps/Wrapped.app", "Apps/Linked.app",      "Apps/Dangling.app",
        "Apps/File.app",    "Apps/Plain.app",       "Apps/Missing.app",
        "Apps/Alias.app",   "Shortcut/Wrapped.app", "Shortcut/Plain.app",
    };
    const auto inside = [](CanonicalPathResolver& resolver, const std::string& application) {
        const auto canonical = resolver.canonicalPath(application);
        const bool expected = platform::isDirectory(canonical + "/Wrapper");
        EXPECT_EQ(resolver.isDirectoryInside(canonical, "Wrapper"), expected) << application;
        return expected;
    };
    CanonicalPathResolver resolver;
    // The first look in a folder walks the whole path, the later ones start from the folder.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& application : applications) {
            inside(resolver, folder / application);
        }
    }
    EXPECT_TRUE(inside(resolver, folder / "Apps/Wrapped.app"));
    EXPECT_TRUE(inside(resolver, folder / "Apps/Linked.app"));
    EXPECT_FALSE(inside(resolver, folder / "Apps/Dangling.app"));
    EXPECT_FALSE(inside(resolver, folder / "Apps/File.app"));
    EXPECT_TRUE(inside(resolver, folder / "Apps/Alias.app"));
    EXPECT_EQ(resolver.isDirectoryInside("/", "Wrapper"), platform::isDirectory("/Wrapper"));

    // More resolvers at once than descriptors are shared out: the last ones walk whole paths.
    std::list<CanonicalPathResolver> many(600);
    for (auto& each : many) {
        each.canonicalPath(folder / "Apps/Plain.app");
        ASSERT_TRUE(inside(each, folder / "Apps/Wrapped.app"));
        ASSERT_FALSE(inside(each, folder / "Apps/Plain.app"));
    }
}

} // namespace
