#include "stash/StashQuickLookPreviewFileStore.h"
#include "platform/fs/AtomicFile.h"
#include "stash/StashTestSupport.h"
#include "storage/BackupExclusionAttribute.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tarvello {
namespace {

namespace fs = std::filesystem;
using Error = StashQuickLookPreviewFileError;
using Kind = StashQuickLookPreviewContent::Kind;

// Records what is excluded from backup; answers an error when told to.
class RecordingBackupExclusion final : public BackupExclusionAttribute {
public:
    std::optional<std::string> setExcluded(const std::string& path, bool excluded) override {
        if (excluded) {
            paths.push_back(path);
        }
        return error;
    }
    Reading read(const std::string&) override { return {}; }

    std::vector<std::string> paths;
    std::optional<std::string> error;
};

StashItem item(StashItemPayload payload, std::string title = "Item") {
    return StashItem{platform::UUID::random(), std::move(title), std::nullopt, std::move(payload),
                     std::nullopt};
}

StashItem textItem(std::string text) {
    return item(StashItemPayload::string(std::move(text)), "Note");
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

mode_t permissions(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

class StashQuickLookPreviewFileStoreTest : public testing::StashTest {
protected:
    testing::TemporaryFolder temporary;
    std::string root = temporary / "StashQuickLook";
    std::shared_ptr<RecordingBackupExclusion> backup = std::make_shared<RecordingBackupExclusion>();
    platform::ScopedServiceOverride<BackupExclusionAttribute> installedBackup{backup};

    static StashQuickLookPreview previewOf(StashQuickLookPreviewFileStore& store,
                                           const StashItem& item) {
        auto result = store.preview(item);
        EXPECT_TRUE(std::holds_alternative<StashQuickLookPreview>(result));
        return std::get<StashQuickLookPreview>(result);
    }
};

TEST_F(StashQuickLookPreviewFileStoreTest, ATextItemIsWrittenOnceAndReusedUnderItsName) {
    StashQuickLookPreviewFileStore store(root);
    auto note = textItem("abc");
    auto first = previewOf(store, note);
    auto expected = store.storeFolder() + "/" + note.id.uuidString() + ".txt";
    EXPECT_EQ(first.content,
              (StashQuickLookPreviewContent{Kind::quickLook, platform::URL::fileURL(expected)}));
    EXPECT_EQ(first.itemID, note.id);
    EXPECT_EQ(first.title, "Note");
    EXPECT_EQ(store.storeFolder(), root + "/" + store.identifier().lowercaseString());
    EXPECT_EQ(fs::file_size(expected), 3u);
    // Copied text may be private: only the owner reads the folders and the file.
    EXPECT_EQ(permissions(root), 0700u);
    EXPECT_EQ(permissions(store.storeFolder()), 0700u);
    EXPECT_EQ(permissions(expected), 0600u);
    EXPECT_EQ(backup->paths, (std::vector<std::string>{root, store.storeFolder(), expected}));

    // The bytes are not compared again: the item keeps its first file.
    fs::remove(expected);
    auto again = previewOf(store, note);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(fs::exists(expected)) << "a file deleted by hand is written again";
    EXPECT_EQ(filesIn(store.storeFolder()),
              (std::vector<std::string>{note.id.uuidString() + ".txt"}));
    EXPECT_EQ(previewOf(store, note), first);
    EXPECT_EQ(store.materializedPreviewURLs().size(), 1u);
}

TEST_F(StashQuickLookPreviewFileStoreTest, EachPayloadPreviewsAsItsFileLinkOrWrittenCopy) {
    StashQuickLookPreviewFileStore store(root);
    auto file = item(StashItemPayload::fileURL(platform::URL::fileURL("/home/ada/a.pdf")));
    auto link = item(StashItemPayload::url(*platform::URL::parse("https://example.org/x")));
    EXPECT_EQ(previewOf(store, file).content,
              (StashQuickLookPreviewContent{Kind::quickLook,
                                            file.payload.as<StashItemPayload::FileURL>()->url}));
    EXPECT_EQ(
        previewOf(store, link).content,
        (StashQuickLookPreviewContent{Kind::web, link.payload.as<StashItemPayload::Link>()->url}));
    EXPECT_FALSE(fs::exists(root)) << "files and links write nothing";

    struct Case {
        StashItem item;
        std::string extension;
        std::string bytes;
        std::optional<std::string> shownText;
    };
    std::vector<Case> cases{
        {textItem("é"), "txt", "\xc3\xa9", std::nullopt},
        {item(StashItemPayload::image(std::string("II*\0tiff", 8))), "tiff",
         std::string("II*\0tiff", 8), std::nullopt},
        // The plain text is not written, only shown.
        {item(StashItemPayload::richText(std::string("{\\rtf1 Hi}"), "Hi")), "rtf", "{\\rtf1 Hi}",
         "Hi"},
    };
    for (const auto& c : cases) {
        auto preview = previewOf(store, c.item);
        const auto& path = preview.content.url.path();
        EXPECT_EQ(fs::path(path).filename().string(), c.item.id.uuidString() + "." + c.extension);
        EXPECT_EQ(platform::readFile(path), c.bytes) << c.extension;
        EXPECT_EQ(preview.shownText, c.shownText) << c.extension;
    }
}

TEST_F(StashQuickLookPreviewFileStoreTest, PruningKeepsItemsOfEitherListAndClosesTheShownPreview) {
    StashQuickLookPreviewFileStore store(root);
    std::vector<platform::UUID> closed;
    store.closeIfShowing = [&closed](const platform::UUID& id, const platform::URL&) {
        closed.push_back(id);
    };
    auto shelf = textItem("shelf");
    auto copied = textItem("copied");
    auto gone = textItem("gone");
    auto shelfPath = previewOf(store, shelf).content.url.path();
    auto copiedPath = previewOf(store, copied).content.url.path();
    auto gonePath = previewOf(store, gone).content.url.path();

    store.prunePreviews({shelf.id}, {copied.id});
    EXPECT_TRUE(fs::exists(shelfPath));
    EXPECT_TRUE(fs::exists(copiedPath));
    EXPECT_FALSE(fs::exists(gonePath));
    EXPECT_EQ(closed, (std::vector<platform::UUID>{gone.id}));

    store.removeAllPreviews();
    EXPECT_TRUE(filesIn(store.storeFolder()).empty());
    EXPECT_EQ(closed.size(), 3u);
}

TEST_F(StashQuickLookPreviewFileStoreTest, TwoStoresKeepTwoFoldersAndTearDownOnlyTheirOwn) {
    auto first = std::make_unique<StashQuickLookPreviewFileStore>(root);
    StashQuickLookPreviewFileStore second(root);
    auto one = previewOf(*first, textItem("one")).content.url.path();
    auto two = previewOf(second, textItem("two")).content.url.path();
    auto firstFolder = first->storeFolder();
    EXPECT_NE(firstFolder, second.storeFolder());

    first.reset();
    EXPECT_FALSE(fs::exists(firstFolder));
    EXPECT_FALSE(fs::exists(one));
    EXPECT_TRUE(fs::exists(two));
}

TEST_F(StashQuickLookPreviewFileStoreTest, FailuresToWriteAreReportedAndBackupFailuresLogged) {
    // A file where the folder should be: no folder can be made.
    platform::writeFileAtomically(root, "in the way");
    StashQuickLookPreviewFileStore blocked(root);
    EXPECT_EQ(blocked.preview(textItem("x")),
              StashQuickLookPreviewResult{Error::couldNotCreateFolder});

    // A folder where the preview file should be: the write fails, whoever runs the test.
    auto freeRoot = temporary / "other";
    StashQuickLookPreviewFileStore store(freeRoot);
    auto note = textItem("x");
    fs::create_directories(store.storeFolder() + "/" + note.id.uuidString() + ".txt");
    EXPECT_EQ(store.preview(note), StashQuickLookPreviewResult{Error::couldNotCreatePreviewFile});
    EXPECT_TRUE(store.materializedPreviewURLs().empty());

    backup->error = "Operation not supported";
    auto written = previewOf(store, textItem("y")).content.url.path();
    EXPECT_TRUE(fs::exists(written)) << "the file is used anyway";
    EXPECT_TRUE(env.log().contains("[StashQuickLook] failed to exclude " + written +
                                   " from backup: Operation not supported"));
}

} // namespace
} // namespace tarvello
