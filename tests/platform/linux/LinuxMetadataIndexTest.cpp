#include "platform/linux/LinuxMetadataIndex.h"

#include "platform/core/RealScheduler.h"
#include "platform/desktop/UniformTypes.h"
#include "platform/linux/RecentlyUsedFiles.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>

namespace tarvello::platform {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class LinuxMetadataIndexTest : public ::testing::Test {
protected:
    std::string touch(const std::string& relative, bool executable = false) {
        const auto path = folder / relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
        if (executable) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_exec,
                                         std::filesystem::perm_options::add);
        }
        return path;
    }
    std::vector<std::string> relativePaths(const std::vector<MetadataItem>& items) {
        std::vector<std::string> paths;
        for (const auto& item : items) {
            paths.push_back(item.path.substr(folder.path().size() + 1));
        }
        return paths;
    }
    const MetadataItem& itemAt(const std::vector<MetadataItem>& items,
                               const std::string& relative) {
        for (const auto& item : items) {
            if (item.path == folder / relative) {
                return item;
            }
        }
        throw std::runtime_error("no item " + relative);
    }

    testing::TestEnvironment env;
    testing::TemporaryFolder folder;
};

TEST_F(LinuxMetadataIndexTest, TheWalkIndexesWhatAQueryMayFindAndNothingElse) {
    touch("a/report.pdf", true);
    touch("a/tool", true);
    touch("a/notes");
    touch(".hidden/secret.txt");
    touch("node_modules/x.js");
    touch("App.build/x.o");
    touch("Build/Products/Debug/x");
    touch("Setup.dmg");
    touch("Sample.app/Contents/Info.plist");
    ::mkfifo((folder / "pipe").c_str(), 0600);
    std::filesystem::create_directory_symlink("/", folder / "root");
    std::filesystem::create_directory_symlink(folder.path(), folder / "a/loop");
    std::string deep;
    for (int level = 1; level <= 13; ++level) {
        deep += "d" + std::to_string(level) + "/";
    }
    touch(deep + "bottom.txt");

    LinuxFileWalkRules rules;
    rules.excludedNames = {"node_modules"};
    rules.excludedExtensions = {"dmg"};
    const auto items = walkFolderForMetadata(folder.path(), rules, {});
    const auto paths = relativePaths(items);

    EXPECT_THAT(paths, Contains("a/report.pdf"));
    EXPECT_THAT(paths, Contains("Build"));
    EXPECT_THAT(paths, Contains("Sample.app"));
    for (const char* absent :
         {".hidden", ".hidden/secret.txt", "node_modules", "App.build", "Build/Products",
          "Setup.dmg", "pipe", "root", "a/loop", "Sample.app/Contents"}) {
        EXPECT_THAT(paths, Not(Contains(absent))) << absent;
    }
    // Twelve levels are walked; the thirteenth is not.
    EXPECT_THAT(paths, Contains(deep.substr(0, deep.find("d13/") - 1)));
    EXPECT_THAT(paths, Not(Contains(deep + "bottom.txt")));
    EXPECT_THAT(paths, Not(Contains(deep.substr(0, deep.size() - 1))));

    EXPECT_EQ(itemAt(items, "a/report.pdf").contentType, "com.adobe.pdf");
    EXPECT_EQ(itemAt(items, "a/tool").contentType, "public.unix-executable");
    EXPECT_EQ(itemAt(items, "a/notes").contentType, "public.data");
    EXPECT_EQ(itemAt(items, "a").contentType, "public.folder");
    EXPECT_EQ(itemAt(items, "Sample.app").contentType, "com.apple.application-bundle");
    EXPECT_FALSE(itemAt(items, "a/report.pdf").lastUsedDate);
    EXPECT_TRUE(itemAt(items, "a/report.pdf").textContent.empty());

    rules.maximumItems = 3;
    EXPECT_EQ(walkFolderForMetadata(folder.path(), rules, {}).size(), 3u);
    rules.maximumDepth = 1;
    rules.maximumItems = 1000;
    EXPECT_THAT(relativePaths(walkFolderForMetadata(folder.path(), rules, {})),
                Not(Contains("a/report.pdf")));
}

TEST_F(LinuxMetadataIndexTest, AScopeThatIsALinkIsSearchedUnderItsOwnPath) {
    touch("elsewhere/Documents/plan.txt");
    std::filesystem::create_directory_symlink("/", folder / "elsewhere/Documents/root");
    std::filesystem::create_directory_symlink(folder / "elsewhere",
                                              folder / "elsewhere/Documents/up");
    std::filesystem::create_directory_symlink(folder / "elsewhere/Documents", folder / "Documents");
    std::filesystem::create_directory_symlink("/", folder / "toRoot");
    std::filesystem::create_symlink(folder / "loopA", folder / "loopB");
    std::filesystem::create_symlink(folder / "loopB", folder / "loopA");

    EXPECT_THAT(relativePaths(walkFolderForMetadata(folder / "Documents", {}, {})),
                ElementsAre("Documents/plan.txt"))
        << "found under the scope's own path; links inside it are not followed";
    for (const char* scope : {"toRoot", "loopA", "missing"}) {
        EXPECT_TRUE(walkFolderForMetadata(folder / scope, {}, {}).empty()) << scope;
    }
}

// Two queries for a folder no table covers yet walk it once: the second waits for the first.
TEST(LinuxMetadataIndexWalkTest, TwoQueriesForANewFolderWalkItOnce) {
    platform::ScopedScheduler installed(std::make_shared<RealScheduler>());
    testing::TemporaryFolder folder;
    std::ofstream(folder / "one.txt") << "x";
    std::atomic<int> walks{0};
    std::promise<void> firstWalkStarted;
    std::promise<void> secondQueryStarted;
    auto secondStarted = secondQueryStarted.get_future().share();
    auto index = LinuxMetadataIndex::make({}, [&] {
        if (walks++ == 0) {
            firstWalkStarted.set_value();
            // Until the second query has had its chance to walk the folder as well.
            secondStarted.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::map<std::string, Date>{};
    });
    auto count = [&] {
        auto query = index->createQuery(R"(kMDItemFSName = "*.txt")", {}, std::nullopt);
        query->setSearchScope({folder.path()});
        EXPECT_TRUE(query->execute());
        return query->resultCount();
    };
    std::size_t first = 0;
    std::thread firstQuery([&] { first = count(); });
    firstWalkStarted.get_future().wait();
    secondQueryStarted.set_value();
    EXPECT_EQ(count(), 1u);
    firstQuery.join();
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(index->walkCount(), 1);
    EXPECT_EQ(walks, 1);
}

TEST_F(LinuxMetadataIndexTest, LastUseComesFromTheRecentlyUsedList) {
    const auto report = touch("report.txt");
    const auto list = folder / "recently-used.xbel";
    std::ofstream(list)
        << R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file://)"
        << report
        << R"(" added="2024-01-01T10:00:00Z" modified="2024-01-02T10:00:00Z" visited="2024-01-03T10:00:00.5Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/>
      <bookmark:applications><bookmark:application name="Text Editor" exec="&apos;editor %u&apos;" modified="2024-01-03T10:00:00Z" count="2"/></bookmark:applications>
    </metadata></info>
  </bookmark>
  <bookmark href="https://example.invalid/x" added="2024-01-01T10:00:00Z" modified="2024-01-01T10:00:00Z" visited="2024-01-01T10:00:00Z"/>
</xbel>
)";
    const auto files = readRecentlyUsedFiles(list);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, report);
    EXPECT_EQ(files[0].applications, std::vector<std::string>{"Text Editor"});
    EXPECT_EQ(files[0].mimeType, "text/plain");
    const auto visited = Date::fromUnixTime(1704276000.5);
    EXPECT_EQ(files[0].lastUsed, visited);

    const auto items = walkFolderForMetadata(folder.path(), {}, recentlyUsedDates(files));
    EXPECT_EQ(itemAt(items, "report.txt").lastUsedDate, visited);
    EXPECT_TRUE(readRecentlyUsedFiles(folder / "missing.xbel").empty());

    // A list past 16 MB is left out, with a line, rather than parsed at many times its size.
    testing::LogCapture log;
    std::ofstream(list, std::ios::app) << "<!--" << std::string(1000, ' ') << "-->\n";
    EXPECT_EQ(readRecentlyUsedFiles(list).size(), 1u);
    std::ofstream(list, std::ios::app)
        << "<!--" << std::string(maximumRecentlyUsedFileSize, ' ') << "-->\n";
    EXPECT_TRUE(readRecentlyUsedFiles(list).empty());
    EXPECT_TRUE(log.contains("left out the recently used files of " + list));
}

TEST_F(LinuxMetadataIndexTest, AnOldTableAnswersWhileItIsWalkedAgain) {
    touch("Work/first.txt");
    auto index = LinuxMetadataIndex::make({}, [] { return std::map<std::string, Date>{}; });
    auto count = [&](const std::string& scope) {
        auto query = index->createQuery(R"(kMDItemFSName = "*.txt")", {}, std::nullopt);
        query->setSearchScope({scope});
        EXPECT_TRUE(query->execute());
        return query->resultCount();
    };
    EXPECT_EQ(count(folder / "Work"), 1u);
    EXPECT_EQ(index->walkCount(), 1);

    touch("Work/second.txt");
    env.scheduler().advance(29);
    EXPECT_EQ(count(folder / "Work"), 1u);
    env.scheduler().advance(2);
    EXPECT_EQ(count(folder / "Work"), 1u); // the old table answers, one walk is queued
    EXPECT_EQ(count(folder / "Work"), 1u);
    EXPECT_EQ(env.scheduler().pendingTaskCount(index->walkQueue()), 1u);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(index->walkCount(), 2);
    EXPECT_EQ(count(folder / "Work"), 2u);

    // A folder inside a walked one is covered; new rules make the table stale.
    EXPECT_EQ(count(folder / "Work/sub"), 0u);
    EXPECT_EQ(index->walkCount(), 2);
    index->setRules({.excludedNames = {"second.txt"}});
    count(folder / "Work");
    env.scheduler().runUntilIdle();
    EXPECT_EQ(count(folder / "Work"), 1u);
}

TEST_F(LinuxMetadataIndexTest, SeveralFoldersAreOneQueryInPathOrder) {
    touch("b/one.txt");
    touch("b c/two.txt");
    touch("b/sub/three.txt");
    auto index = LinuxMetadataIndex::make({}, [] { return std::map<std::string, Date>{}; });
    // "b c" sorts before "b/": the two tables interleave in path order.
    auto query = index->createQuery(R"(kMDItemFSName = "*.txt")", {}, std::nullopt);
    query->setSearchScope({folder / "b", folder / "b c", folder / "b/sub"});
    ASSERT_TRUE(query->execute());
    ASSERT_EQ(query->resultCount(), 3u);
    std::vector<std::size_t> handles;
    for (std::size_t index = 0; index < 3; ++index) {
        handles.push_back(*query->resultAtIndex(index));
    }
    const auto records = query->copyAttributes(handles, {"kMDItemPath"});
    std::vector<std::string> paths;
    for (const auto& record : *records->get<PropertyArray>()) {
        paths.push_back(*record.get<PropertyDictionary>()->at("kMDItemPath").get<std::string>());
    }
    EXPECT_THAT(paths, ElementsAre(folder / "b c/two.txt", folder / "b/one.txt",
                                   folder / "b/sub/three.txt"));
    EXPECT_EQ(index->walkCount(), 2);
}

// A folder inside an indexed one is answered from its table: that folder and what lies under it,
// never the neighbours whose names begin alike and sort around it ("b c", "b.txt", "b0").
TEST_F(LinuxMetadataIndexTest, AFolderInsideAnIndexedOneFindsOnlyWhatLiesUnderIt) {
    touch("b/one.txt");
    touch("b/sub/two.txt");
    touch("b c/three.txt");
    touch("b.txt");
    touch("b0/four.txt");
    auto index = LinuxMetadataIndex::make({}, [] { return std::map<std::string, Date>{}; });
    index->prepare({folder.path()});
    auto query = index->createQuery(R"(kMDItemFSName = "*")", {}, std::nullopt);
    query->setSearchScope({folder / "b"});
    ASSERT_TRUE(query->execute());
    std::vector<std::size_t> handles;
    for (std::size_t index = 0; index < query->resultCount(); ++index) {
        handles.push_back(*query->resultAtIndex(index));
    }
    const auto records = query->copyAttributes(handles, {"kMDItemPath"});
    std::vector<std::string> paths;
    for (const auto& record : *records->get<PropertyArray>()) {
        paths.push_back(*record.get<PropertyDictionary>()->at("kMDItemPath").get<std::string>());
    }
    EXPECT_THAT(paths, ElementsAre(folder / "b", folder / "b/one.txt", folder / "b/sub",
                                   folder / "b/sub/two.txt"));
    EXPECT_EQ(index->walkCount(), 1);
}

TEST(UniformTypesTest, TypesByIdentifierExtensionAndMIMEType) {
    const auto pdf = UniformType::forExtension("PDF");
    EXPECT_EQ(pdf.identifier(), "com.adobe.pdf");
    EXPECT_TRUE(pdf.conformsTo("public.data"));
    EXPECT_FALSE(pdf.conformsTo("public.folder"));
    EXPECT_THAT(UniformType::withIdentifier("public.folder")->typeTree(),
                ElementsAre("public.folder", "public.directory", "public.item"));
    EXPECT_TRUE(UniformType::forExtension("xcodeproj", "com.apple.package").isPackage());
    EXPECT_EQ(UniformType::forMIMEType("inode/directory")->identifier(), "public.folder");

    const auto unknown = UniformType::forExtension("zzq");
    EXPECT_TRUE(unknown.isDynamic());
    EXPECT_TRUE(unknown.conformsTo("public.data"));
    EXPECT_FALSE(UniformType::withIdentifier("public.nonsense"));
    EXPECT_TRUE(UniformType::withIdentifier("dyn.abc")->isDynamic());
}

} // namespace
} // namespace tarvello::platform
