#include "platform/desktop/MimePasteboardItems.h"

#include <gtest/gtest.h>

namespace tarvello::platform {
namespace {

namespace Types = PasteboardTypes;

std::vector<std::vector<std::string>> typesOf(const std::vector<PasteboardItem>& items) {
    std::vector<std::vector<std::string>> types;
    for (const auto& item : items) {
        types.push_back(item.types());
    }
    return types;
}

TEST(MimePasteboardItems, EachUriListEntryIsOneItem) {
    auto items = pasteboardItemsFromMime(
        {{"text/uri-list", "# copied\r\nfile:///home/ada/a%20b.txt\r\nhttps://example.org/x\r\n"
                           "not a url\r\n\r\nftp://files.example.org/y"},
         {"text/plain", "/home/ada/a b.txt\nhttps://example.org/x"}});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(typesOf(items)[0], (std::vector<std::string>{Types::string, Types::fileURL}));
    EXPECT_EQ(*items[0].data(Types::fileURL), "file:///home/ada/a%20b.txt");
    EXPECT_EQ(typesOf(items)[1], (std::vector<std::string>{Types::url, Types::string}));
    EXPECT_EQ(items[1].string(Types::string), "https://example.org/x");
    EXPECT_EQ(items[2].string(Types::url), "ftp://files.example.org/y");
}

TEST(MimePasteboardItems, TextRichTextAndImageMakeOneItemWithoutUrls) {
    auto items = pasteboardItemsFromMime({{"image/png", "png"},
                                          {"image/tiff", "tiff"},
                                          {"application/rtf", "{\\rtf1}"},
                                          {"text/plain", "latin"},
                                          {"text/plain;charset=utf-8", "utf8 \xff"},
                                          {"application/x-qt-image", "ignored"}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].string(Types::string), "utf8 \uFFFD");
    EXPECT_EQ(*items[0].data(Types::rtf), "{\\rtf1}");
    EXPECT_EQ(*items[0].data(Types::tiff), "tiff");

    auto png = pasteboardItemsFromMime({{"image/png", "png"}});
    ASSERT_EQ(png.size(), 1u);
    EXPECT_EQ(*png[0].data(Types::tiff), "png");

    EXPECT_TRUE(pasteboardItemsFromMime({}).empty());
    EXPECT_TRUE(pasteboardItemsFromMime({{"text/html", "<b>x</b>"}}).empty());
    EXPECT_TRUE(pasteboardItemsFromMime({{"text/uri-list", "\n# only a comment\n"}}).empty());
}

TEST(MimePasteboardItems, OfferedTextComesBeforeALinksOwnText) {
    auto items = pasteboardItemsFromMime(
        {{"text/uri-list", "https://example.org/article"}, {"text/plain", "An article"}});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].string(Types::string), "An article");
    EXPECT_EQ(items[0].string(Types::url), "https://example.org/article");
}

} // namespace
} // namespace tarvello::platform
