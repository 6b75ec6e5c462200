#include "stash/StashItemFactory.h"

#include "stash/StashTestSupport.h"

#include <gtest/gtest.h>

namespace tarvello {
namespace {

namespace Types = platform::PasteboardTypes;
using platform::PasteboardItem;
using platform::SimulatedThumbnailer;
using testing::pasteboardItem;
using testing::StashTest;

constexpr std::size_t MiB = 1024 * 1024;

class StashItemFactoryTest : public StashTest {
protected:
    std::vector<StashItem> read(std::vector<PasteboardItem> items, bool resolvesSource = true,
                                bool genericIcons = false,
                                std::map<std::string, platform::PropertyValue> lists = {}) {
        general->write(std::move(items), std::move(lists));
        return makeStashItemsFromPasteboard(*general, resolvesSource, genericIcons);
    }
    StashItem readOne(std::vector<PasteboardItem> items) {
        auto made = read(std::move(items));
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? StashItem{{}, "", {}, StashItemPayload::string(""), {}} : made[0];
    }
};

std::string rtfNamingFont(const std::string& font, std::size_t size = 200) {
    auto rtf = "{\\rtf1\\ansi{\\fonttbl\\f0\\fmodern " + font + ";}\\f0 int x;}";
    rtf.resize(std::max(size, rtf.size()), ' ');
    return rtf;
}

TEST_F(StashItemFactoryTest, FilesComeFirstWithTheirNamesAndAtMostTwentyFour) {
    std::vector<PasteboardItem> files;
    for (int index = 0; index < 30; ++index) {
        auto path = "/home/ada/f" + std::to_string(index) + ".txt";
        files.push_back(pasteboardItem({{Types::fileURL, testing::fileURLString(path)},
                                        {Types::string, path},
                                        {Types::tiff, SimulatedThumbnailer::imageData(32, 32)}}));
    }
    auto items = read(files);
    ASSERT_EQ(items.size(), 24u);
    EXPECT_EQ(items[0].title, "f0.txt");
    EXPECT_TRUE(items[23].payload.as<StashItemPayload::FileURL>());
    EXPECT_EQ(items[0].icon->kind, StashIcon::Kind::fileIcon);
    EXPECT_EQ(items[0].icon->path, "/home/ada/f0.txt");

    auto generic = read(files, true, true);
    EXPECT_EQ(generic[0].icon->symbolName, "doc");
}

TEST_F(StashItemFactoryTest, AFilesNameIsTitledAsUTF8CutAtOneHundredSixtyCharacters) {
    // A legal Linux name that is no UTF-8, and one of 200 characters whose 160th is "e" with a
    // combining accent; a link's host escaped the same way.
    auto latin1 = readOne({pasteboardItem({{Types::fileURL, "file:///home/ada/caf%E9.txt"}})});
    EXPECT_EQ(latin1.title, "caf\uFFFD.txt");
    auto link = readOne({pasteboardItem({{Types::url, "https://caf%E9.example/menu"}})});
    EXPECT_EQ(link.title, "caf\uFFFD.example");
    auto name = std::string(159, 'x') + "e\u0301" + std::string(40, 'y');
    auto longName =
        readOne({pasteboardItem({{Types::fileURL, testing::fileURLString("/home/ada/" + name)}})});
    EXPECT_EQ(longName.title, std::string(159, 'x') + "e\u0301");
}

TEST_F(StashItemFactoryTest, WebLinksWinOverImageAndTextButOnlyForHttp) {
    auto link = readOne({pasteboardItem({{Types::url, "https://News.Example.org/a?b=1"},
                                         {Types::tiff, SimulatedThumbnailer::imageData(64, 64)},
                                         {Types::string, "Some headline"}})});
    EXPECT_EQ(link.title, "News.Example.org");
    EXPECT_EQ(link.icon->symbolName, "link");
    ASSERT_TRUE(link.payload.as<StashItemPayload::Link>());

    auto ftpWithImage =
        readOne({pasteboardItem({{Types::url, "ftp://files.example.org/x"},
                                 {Types::tiff, SimulatedThumbnailer::imageData(300, 150)},
                                 {Types::string, "ftp://files.example.org/x"}})});
    EXPECT_EQ(ftpWithImage.title, "Image");
    EXPECT_EQ(ftpWithImage.icon->thumbnail->pixelWidth, 128);
    EXPECT_EQ(ftpWithImage.icon->thumbnail->pixelHeight, 64);

    auto ftpText = readOne({pasteboardItem({{Types::url, "ftp://files.example.org/x"},
                                            {Types::string, "ftp://files.example.org/x"}})});
    EXPECT_TRUE(ftpText.payload.as<StashItemPayload::String>());
}

TEST_F(StashItemFactoryTest, ImagesWithinTwentyMebibytesThatDecode) {
    auto image = [](std::size_t bytes) { return SimulatedThumbnailer::imageData(800, 600, bytes); };
    EXPECT_TRUE(readOne({pasteboardItem({{Types::tiff, image(20 * MiB)}})})
                    .payload.as<StashItemPayload::Image>());
    EXPECT_TRUE(read({pasteboardItem({{Types::tiff, image(20 * MiB + 1)}})}).empty());
    EXPECT_TRUE(read({pasteboardItem({{Types::tiff, image(30'000'000)}})}).empty());
    auto textBeside =
        readOne({pasteboardItem({{Types::tiff, image(30'000'000)}, {Types::string, "caption"}})});
    EXPECT_EQ(textBeside.title, "caption");
    auto undecodable =
        readOne({pasteboardItem({{Types::tiff, "not an image"}, {Types::string, "alt text"}})});
    EXPECT_EQ(undecodable.payload, StashItemPayload::string("alt text"));
}

TEST_F(StashItemFactoryTest, TextIsTrimmedCutAndTitledFolded) {
    std::string words;
    while (words.size() < 10'000) {
        words += "word \n\t ";
    }
    words.resize(10'000, 'x');
    auto item = readOne({pasteboardItem({{Types::string, "\n  " + words}})});
    auto payload = item.payload.as<StashItemPayload::String>();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->text.size(), 8192u);
    EXPECT_EQ(payload->text.substr(0, 8), "word \n\t ");
    EXPECT_LE(item.title.size(), 160u);
    EXPECT_EQ(item.title.substr(0, 15), "word word word ");
    EXPECT_EQ(item.icon->symbolName, "text.alignleft");

    EXPECT_TRUE(read({pasteboardItem({{Types::string, "  \n\n \t "}})}).empty());
    EXPECT_TRUE(read({pasteboardItem({{Types::rtf, rtfNamingFont("Helvetica")}})}).empty());
    // Ill-formed UTF-8 from another program is shown with replacement characters.
    EXPECT_EQ(readOne({pasteboardItem({{Types::string, "a\xff"
                                                       "b"}})})
                  .title,
              "a\uFFFD"
              "b");
    // Only control characters: no title words, the fixed title.
    EXPECT_EQ(readOne({pasteboardItem({{Types::string, "\x01\x02"}})}).title, "Text");
}

TEST_F(StashItemFactoryTest, CodeByEditorByFontByTypeElseRichOrPlainText) {
    struct Case {
        const char* editor;
        std::optional<std::string> rtf;
        const char* extraType;
        const char* expected; // code, rich or plain
    } cases[] = {
        {"com.apple.dt.Xcode", rtfNamingFont("Helvetica"), nullptr, "code"},
        {"COM.JETBRAINS.intellij", std::nullopt, nullptr, "code"},
        {"com.jetbrainsx.other", std::nullopt, nullptr, "plain"},
        {"com.apple.TextEdit", rtfNamingFont("Menlo-Regular"), nullptr, "code"},
        {"com.apple.TextEdit", rtfNamingFont("SourceCodePro"), nullptr, "code"},
        {"com.apple.TextEdit", rtfNamingFont("Helvetica"), nullptr, "rich"},
        // The font name beyond the first 2,048 bytes is not looked for.
        {"com.apple.TextEdit", std::string(2048, ' ') + rtfNamingFont("Monaco"), nullptr, "rich"},
        {"com.apple.TextEdit", rtfNamingFont("Helvetica", 5 * MiB), nullptr, "plain"},
        {"com.apple.TextEdit", std::nullopt, "public.swift-source-code", "code"},
        {"com.apple.TextEdit", std::nullopt, "com.apple.XCODE.inspector", "code"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.editor) + " " + testCase.expected);
        bringForward("Editor", testCase.editor, "/opt/Editor.app");
        std::vector<std::pair<std::string, std::string>> representations;
        if (testCase.rtf) {
            representations.emplace_back(Types::rtf, *testCase.rtf);
        }
        representations.emplace_back(Types::string, "int x;");
        if (testCase.extraType) {
            representations.emplace_back(testCase.extraType, "");
        }
        auto item = readOne({pasteboardItem(representations)});
        std::string expected = testCase.expected;
        if (expected == "code") {
            EXPECT_EQ(item.payload, StashItemPayload::string("int x;"));
            EXPECT_EQ(item.icon->symbolName, "curlybraces");
            EXPECT_EQ(item.icon->fallbackSymbolName, "text.alignleft");
        } else if (expected == "rich") {
            EXPECT_EQ(item.payload, StashItemPayload::richText(*testCase.rtf, "int x;"));
            EXPECT_EQ(item.icon->symbolName, "doc.richtext");
        } else {
            EXPECT_EQ(item.payload, StashItemPayload::string("int x;"));
            EXPECT_EQ(item.icon->symbolName, "text.alignleft");
        }
        EXPECT_EQ(item.sourceApplication->bundleIdentifier, testCase.editor);
    }
}

TEST_F(StashItemFactoryTest, CodeEditorIdentifiers) {
    EXPECT_FALSE(isCodeEditorBundleIdentifier(std::nullopt));
    EXPECT_TRUE(isCodeEditorBundleIdentifier("Dev.Zed.Zed"));
    EXPECT_TRUE(isCodeEditorBundleIdentifier("com.jetbrains.pycharm"));
    EXPECT_FALSE(isCodeEditorBundleIdentifier("com.microsoft.vscode.helper"));
}

TEST_F(StashItemFactoryTest, LegacyFileNamesAddOnlyNewAbsolutePaths) {
    using platform::PropertyArray;
    auto items = read(
        {pasteboardItem({{Types::fileURL, testing::fileURLString("/home/ada/a.txt")}})}, true, true,
        {{Types::legacyFilenames,
          PropertyArray{"/home/ada/a.txt", "/home/ada/./b.txt", "relative.txt", ""}}});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].title, "b.txt");
    EXPECT_EQ(items[1].icon->symbolName, "doc");

    auto notPaths =
        read({}, true, false, {{Types::legacyFilenames, PropertyArray{"/home/ada/a.txt", 3}}});
    EXPECT_TRUE(notPaths.empty());
}

TEST_F(StashItemFactoryTest, ReadStopsAddingAtSixtyFourMebibytes) {
    auto image = SimulatedThumbnailer::imageData(10, 10, 20 * MiB);
    auto items =
        read({pasteboardItem({{Types::tiff, image}}), pasteboardItem({{Types::tiff, image}}),
              pasteboardItem({{Types::tiff, image}}), pasteboardItem({{Types::tiff, image}}),
              pasteboardItem({{Types::string, "small"}})});
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].title, "small");
}

TEST_F(StashItemFactoryTest, SourceOnlyWhenAskedAndOnePerRead) {
    bringForward("Notes", "com.apple.Notes", "/Applications/Notes.app");
    auto items =
        read({pasteboardItem({{Types::string, "one"}}), pasteboardItem({{Types::string, "two"}})});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].sourceApplication->displayName, "Notes");
    EXPECT_EQ(items[1].sourceApplication, items[0].sourceApplication);
    EXPECT_NE(items[0].id, items[1].id);

    for (const auto& item : read({pasteboardItem({{Types::string, "one"}})}, false)) {
        EXPECT_FALSE(item.sourceApplication);
    }
    general->write(std::nullopt);
    EXPECT_TRUE(makeStashItemsFromPasteboard(*general, true, false).empty());
}

// The general pasteboard as a desktop that tells which window holds the contents offers it.
class HeldPasteboard final : public platform::Pasteboard {
public:
    HeldPasteboard(platform::Pasteboard& board, std::optional<std::uint32_t> holder)
        : board_(board), holder_(holder) {}
    std::string name() const override { return board_.name(); }
    std::int64_t changeCount() const override { return board_.changeCount(); }
    std::optional<std::vector<PasteboardItem>> items() const override { return board_.items(); }
    std::optional<platform::PropertyValue> propertyList(const std::string& type) const override {
        return board_.propertyList(type);
    }
    std::optional<std::uint32_t> contentsOwnerWindow() const override { return holder_; }

private:
    platform::Pasteboard& board_;
    std::optional<std::uint32_t> holder_;
};

// A copy made in an application behind the front one is credited to it; a holder that names no
// application's window leaves the front one credited.
TEST_F(StashItemFactoryTest, TheApplicationHoldingTheContentsIsCreditedRatherThanTheFrontOne) {
    auto notes = bringForward("Notes", "com.apple.Notes", "/Applications/Notes.app");
    auto window = desktop->openWindow(notes, {});
    bringForward("Mail", "com.apple.mail", "/Applications/Mail.app");
    for (auto [holder, credited] : {std::pair{std::optional(window), "Notes"},
                                    std::pair{std::optional(window + 1000), "Mail"},
                                    std::pair{std::optional<std::uint32_t>(), "Mail"}}) {
        general->write(std::vector{pasteboardItem({{Types::string, "copied"}})});
        auto items = makeStashItemsFromPasteboard(HeldPasteboard(*general, holder), true, false);
        ASSERT_EQ(items.size(), 1u);
        ASSERT_TRUE(items[0].sourceApplication);
        EXPECT_EQ(items[0].sourceApplication->displayName, credited);
    }
}

} // namespace
} // namespace tarvello
