#include "launcher/catalog/LauncherRecentItems.h"
#include "launcher/catalog/CatalogTestSupport.h"
#include "support/TemporaryFolder.h"
#include "support/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tarvello;
using namespace tarvello::testing;
using platform::Date;
using Kind = LauncherRecentItem::Kind;

namespace {

class LauncherRecentItemsTest : public ::testing::Test {
protected:
    std::string file(const std::string& relative, double modifiedAt = 100) {
        std::filesystem::create_directories(std::filesystem::path(folder / relative).parent_path());
        std::ofstream(folder / relative) << "x";
        setModified(relative, modifiedAt);
        return folder / relative;
    }
    std::string directory(const std::string& relative, double modifiedAt = 100) {
        folder.makeFolder(relative);
        setModified(relative, modifiedAt);
        return folder / relative;
    }
    void setModified(const std::string& relative, double modifiedAt) {
        // Dates since 2001 as file times since 1970.
        auto since1970 = std::chrono::seconds(static_cast<long>(modifiedAt) + 978307200);
        std::filesystem::last_write_time(
            folder / relative, std::filesystem::file_time_type::clock::from_sys(
                                   std::chrono::sys_time<std::chrono::seconds>(since1970)));
    }
    LauncherRecentItemSources sources(std::vector<std::string> urls,
                                      std::vector<LauncherMetadataRecentDocument> documents = {},
                                      std::vector<std::string> quick = {}) {
        LauncherRecentItemSources result{std::move(urls), metadataDocumentsByPath(documents), {}};
        for (std::size_t index = 0; index < quick.size(); ++index) {
            result.recentOrder.try_emplace(quick[index], static_cast<int>(index));
        }
        return result;
    }
    struct Shown {
        std::string title;
        Kind kind;
        std::optional<double> date;
        bool operator==(const Shown&) const = default;
    };
    static std::vector<Shown> shown(const std::vector<LauncherRecentItem>& items) {
        std::vector<Shown> result;
        for (const auto& item : items) {
            result.push_back({item.title, item.kind,
                              item.lastUsedAt
                                  ? std::optional(item.lastUsedAt->secondsSinceReferenceDate)
                                  : std::nullopt});
        }
        return result;
    }

    TestEnvironment env;
    ScopedFileServices files;
    TemporaryFolder folder;
};

TEST_F(LauncherRecentItemsTest, WhatIsShownAndHowItIsDated) {
    auto report = file("Docs/Report.pdf", 100);
    auto notes = file("Notes/todo.txt", 200);
    auto script = file("Bin/run.sh", 300);
    std::filesystem::permissions(script, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    auto link = folder / "link.pdf";
    std::filesystem::create_symlink(report, link);
    auto hidden = directory(".Hidden", 50);
    auto inHidden = file(".Hidden/inside.txt", 400);
    auto workspace = directory("W.xcworkspace", 60);
    auto library = directory("P.photoslibrary", 60);
    auto web = file("Docs/x.webloc", 500);
    auto items = makeRecentItems(sources(
        {notes, folder / "Notes", report, script, link, inHidden, hidden, folder / "Gone.txt",
         workspace, library, web},
        {{notes, Date{250}}, {folder / "Notes", Date{150}}, {folder / "Gone.txt", Date{900}}}));
    EXPECT_EQ(shown(items), (std::vector<Shown>{{"inside.txt", Kind::file, 400},
                                                {"todo.txt", Kind::file, 250},
                                                {"Report.pdf", Kind::file, 100},
                                                {"W.xcworkspace", Kind::file, 60}}))
        << "dates from the metadata index, else the file's; the folders holding shown files, "
           "executables, links, hidden and missing items, other packages and excluded "
           "extensions are not shown";
}

TEST_F(LauncherRecentItemsTest, AFolderTakesItsFilesDatesOnlyWhenListedAfterThem) {
    auto before = directory("Before", 10);
    auto inBefore = file("Before/a.txt", 500);
    auto inAfter = file("After/b.txt", 500);
    auto after = directory("After", 10);
    // Their files fall past the 72 kept files, so the folders show.
    std::vector<std::string> urls{before, inBefore, inAfter, after};
    for (int index = 0; index < 72; ++index) {
        urls.push_back(file("Busy/f" + std::to_string(index) + ".txt", 1000 + index));
    }
    auto items = makeRecentItems(sources(urls, {{before, Date{20}}, {after, Date{30}}}));
    ASSERT_EQ(items.size(), 74u);
    EXPECT_EQ(std::count_if(items.begin(), items.end(),
                            [](const auto& item) { return item.kind == Kind::folder; }),
              2);
    auto dateOf = [&](const std::string& path) {
        auto found = std::find_if(items.begin(), items.end(),
                                  [&](const auto& item) { return item.url == path; });
        return found == items.end() ? std::nullopt : found->lastUsedAt;
    };
    EXPECT_EQ(dateOf(before), Date{20}) << "listed first: its own date";
    EXPECT_EQ(dateOf(after), Date{500}) << "listed after its file: the later date";
    EXPECT_EQ(dateOf(folder / "Busy"), std::nullopt) << "holds kept files";
}

TEST_F(LauncherRecentItemsTest, CapsAndTheOrderOfUndatedItems) {
    std::vector<std::string> urls;
    for (int index = 0; index < 100; ++index) {
        urls.push_back(file("F" + std::to_string(index) + "/doc.txt", 1000 + index));
    }
    auto items = makeRecentItems(sources(urls));
    auto fileCount = std::count_if(items.begin(), items.end(),
                                   [](const auto& item) { return item.kind == Kind::file; });
    EXPECT_EQ(fileCount, 72);
    EXPECT_EQ(static_cast<std::ptrdiff_t>(items.size()) - fileCount, 24)
        << "the folders of the files cut off";
    EXPECT_LE(items.size(), 96u);

    auto b = file("b.txt"), a = file("a.txt"), c = file("c.txt");
    auto undated = [](const std::string&) {
        return std::optional(LauncherRecentItemResourceValues{.isRegularFile = true});
    };
    auto ordered = makeRecentItems(sources({b, a, c}, {}, {c}), undated);
    std::vector<std::string> titles;
    for (const auto& item : ordered) {
        titles.push_back(item.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}))
        << "undated: by recent-list position, then by position among the candidates";
}

TEST_F(LauncherRecentItemsTest, UnreadableValuesFallBackOnTheMetadataDocument) {
    auto report = file("Report.pdf");
    auto script = file("run.sh");
    std::filesystem::permissions(script, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    auto unreadable = [](const std::string&) { return std::nullopt; };
    auto items = makeRecentItems(
        sources({report, script, folder / "Missing.pdf"},
                {{report, Date{7}}, {script, Date{8}}, {folder / "Missing.pdf", Date{9}}}),
        unreadable);
    EXPECT_EQ(shown(items), (std::vector<Shown>{{"Report.pdf", Kind::file, 7}}))
        << "an executable file stays out even when its values cannot be read";
}

} // namespace
