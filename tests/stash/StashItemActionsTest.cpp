#include "platform/desktop/EventFlags.h"
#include "platform/desktop/EventTypes.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtPasteboard.h"
#include "stash/StashItemActionServices.h"
#include "stash/StashTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarvello {
namespace {

namespace Types = platform::PasteboardTypes;
using Representations = std::vector<std::pair<std::string, std::string>>;

StashItem item(StashItemPayload payload) {
    return StashItem{platform::UUID::random(), "Item", std::nullopt, std::move(payload),
                     std::nullopt};
}

Representations representations(const platform::PasteboardItem& written) {
    Representations result;
    for (const auto& [type, bytes] : written.representations()) {
        result.emplace_back(type, *bytes);
    }
    return result;
}

std::string tiffImage() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "TIFF")) << "the TIFF image plugin is installed";
    return bytes.toStdString();
}

class StashItemActionsTest : public testing::StashTest {};

TEST_F(StashItemActionsTest, EachPayloadIsWrittenWithEveryTypeAReceiverMayWant) {
    auto link = *platform::URL::parse("https://example.org/a?b=1");
    auto file = platform::URL::fileURL("/home/ada/Report.pdf");
    struct Case {
        StashItemPayload payload;
        Representations written;
    };
    std::vector<Case> cases{
        {StashItemPayload::fileURL(file), {{Types::fileURL, file.absoluteString()}}},
        {StashItemPayload::url(link),
         {{Types::string, link.absoluteString()}, {Types::url, link.absoluteString()}}},
        {StashItemPayload::image(std::string("II*\0", 4)),
         {{Types::tiff, std::string("II*\0", 4)}}},
        {StashItemPayload::richText(std::string("{\\rtf1 Hi}"), "Hi"),
         {{Types::rtf, "{\\rtf1 Hi}"}, {Types::string, "Hi"}}},
        {StashItemPayload::string("plain"), {{Types::string, "plain"}}},
    };
    for (const auto& c : cases) {
        general->write(std::vector{testing::pasteboardItem({{Types::string, "old"}})});
        ASSERT_TRUE(writeStashItemToPasteboard(item(c.payload), *general));
        auto items = general->items();
        ASSERT_TRUE(items && items->size() == 1) << "the old contents are cleared";
        EXPECT_EQ(representations(items->front()), c.written);
    }

    general->setRefusesWrites(true);
    EXPECT_FALSE(writeStashItemToPasteboard(item(StashItemPayload::string("x")), *general));
}

TEST_F(StashItemActionsTest, TheToolkitClipboardGetsTheLinuxTypes) {
    platform::ensureApplication();
    auto mime = [](Representations written) {
        return platform::mimeDataForPasteboardItems({platform::PasteboardItem(std::move(written))});
    };
    auto link =
        mime({{Types::string, "https://example.org/"}, {Types::url, "https://example.org/"}});
    ASSERT_TRUE(link);
    EXPECT_EQ(link->data("text/plain").toStdString(), "https://example.org/");
    EXPECT_EQ(link->data("text/uri-list").toStdString(), "https://example.org/\r\n");

    auto rich = mime({{Types::rtf, "{\\rtf1 Hi}"}, {Types::string, "Hi"}});
    EXPECT_EQ(rich->data("text/rtf").toStdString(), "{\\rtf1 Hi}");
    EXPECT_EQ(rich->data("text/plain").toStdString(), "Hi");

    auto file = mime({{Types::fileURL, "file:///home/ada/a%20b.pdf"}});
    EXPECT_EQ(file->data("text/uri-list").toStdString(), "file:///home/ada/a%20b.pdf\r\n");

    // Most receivers here read only PNG: a TIFF image goes along as PNG too.
    auto tiff = tiffImage();
    auto image = mime({{Types::tiff, tiff}});
    EXPECT_EQ(image->data("image/tiff").toStdString(), tiff);
    QImage png;
    ASSERT_TRUE(png.loadFromData(image->data("image/png"), "PNG"));
    EXPECT_EQ(png.size(), QSize(4, 3));

    EXPECT_EQ(mime({{"com.example.private", "x"}}), nullptr) << "nothing the toolkit takes";
}

TEST_F(StashItemActionsTest, ThePasteKeystrokeIsCommandVDownThenUpAtTheHIDTap) {
    auto& events = desktop->simulatedEvents();
    ASSERT_TRUE(postPasteKeystroke());
    auto posted = events.postedEvents();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].event.type, platform::EventType::keyDown);
    EXPECT_EQ(posted[1].event.type, platform::EventType::keyUp);
    for (const auto& event : posted) {
        EXPECT_EQ(event.processIdentifier, 0) << "at the HID tap";
        EXPECT_EQ(event.event.keyCode, 9);
        EXPECT_EQ(event.event.flags, platform::EventFlag::command);
        EXPECT_EQ(event.event.userData, 0) << "unmarked: the program's own tap sees it";
    }

    events.failEventSourceCreation(true);
    EXPECT_FALSE(postPasteKeystroke());
    EXPECT_EQ(events.postedEvents().size(), 2u) << "nothing posted";
}

} // namespace
} // namespace tarvello
