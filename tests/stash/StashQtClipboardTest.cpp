#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtPasteboard.h"
#include "platform/ui/QtThumbnailer.h"
#include "stash/StashClipboardHistoryStore.h"
#include "stash/StashItemFactory.h"
#include "stash/StashTestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>

namespace tarvello {
namespace {

using platform::ScopedServiceOverride;

// A PNG whose header claims `width` by `height` pixels, padded to `totalBytes`.
std::string pngClaiming(std::uint32_t width, std::uint32_t height, std::size_t totalBytes) {
    auto crc32 = [](std::string_view bytes) {
        std::uint32_t crc = 0xffffffffu;
        for (unsigned char byte : bytes) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    auto bigEndian = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    auto chunk = [&](const std::string& type, const std::string& body) {
        auto typed = type + body;
        return bigEndian(static_cast<std::uint32_t>(body.size())) + typed + bigEndian(crc32(typed));
    };
    std::string header = bigEndian(width) + bigEndian(height) + std::string{8, 6, 0, 0, 0};
    auto png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header);
    auto padding = totalBytes - png.size() - 12 - 12;
    png += chunk("IDAT", std::string(padding, '\0')) + chunk("IEND", "");
    return png;
}

std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes.toStdString();
}

class StashQtClipboardTest : public ::testing::Test {
protected:
    StashQtClipboardTest() { QGuiApplication::clipboard()->clear(); }

    void copy(QMimeData* data, QClipboard::Mode mode = QClipboard::Clipboard) {
        QGuiApplication::clipboard()->setMimeData(data, mode);
        env.scheduler().advance(StashClipboardHistoryStore::fastPollInterval);
    }
    std::vector<std::string> titles() {
        std::vector<std::string> result;
        for (const auto& item : StashClipboardHistoryStore::shared().items()) {
            result.push_back(item.title);
        }
        return result;
    }

    // The clipboard exists only once the application does.
    QApplication& application = platform::ensureApplication();
    testing::TestEnvironment env;
    std::shared_ptr<platform::SimulatedDesktop> desktop = platform::SimulatedDesktop::make();
    platform::ScopedDesktop installedDesktop{desktop};
    std::shared_ptr<platform::QtPasteboard> clipboard = std::make_shared<platform::QtPasteboard>();
    ScopedServiceOverride<platform::Pasteboard> installedPasteboard{clipboard};
    ScopedServiceOverride<platform::Thumbnailer> installedThumbnailer{
        std::make_shared<platform::QtThumbnailer>()};
    ScopedServiceOverride<StashSourceApplicationTracker> freshTracker{nullptr};
    ScopedServiceOverride<StashClipboardHistoryStore> freshHistory{nullptr};
};

TEST_F(StashQtClipboardTest, CapturesClipboardTextButNeverTheSelection) {
    StashClipboardHistoryStore::shared().startCoreRuntime();
    auto* text = new QMimeData;
    text->setText("from the clipboard");
    copy(text);
    EXPECT_EQ(titles(), std::vector<std::string>{"from the clipboard"});

    // X11 reports every selection of text; only the clipboard counts.
    auto count = clipboard->changeCount();
    Q_EMIT QGuiApplication::clipboard()->changed(QClipboard::Selection);
    auto* selected = new QMimeData;
    selected->setText("merely selected");
    copy(selected, QClipboard::Selection);
    EXPECT_EQ(clipboard->changeCount(), count);
    EXPECT_EQ(titles(), std::vector<std::string>{"from the clipboard"});
}

TEST_F(StashQtClipboardTest, FileAndLinkOfOneUriListAreTwoItems) {
    StashClipboardHistoryStore::shared().startCoreRuntime();
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile("/home/ada/notes.txt"), QUrl("https://example.org/page")});
    copy(data);
    ASSERT_EQ(titles(), (std::vector<std::string>{"notes.txt", "example.org"}));
    EXPECT_TRUE(
        StashClipboardHistoryStore::shared().items()[0].payload.as<StashItemPayload::FileURL>());
}

TEST_F(StashQtClipboardTest, ImagesGetSmallThumbnailsAndHostileOnesNone) {
    QImage picture(300, 150, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    for (const char* format : {"PNG", "TIFF"}) {
        SCOPED_TRACE(format);
        auto thumbnail = platform::QtThumbnailer().makeThumbnail(encoded(picture, format), 128);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->pixelWidth, 128);
        EXPECT_EQ(thumbnail->pixelHeight, 64);
        EXPECT_TRUE(QImage::fromData(QByteArray::fromStdString(thumbnail->png), "PNG").width() ==
                    128);
    }

    auto bomb = pngClaiming(100'000, 100'000, 1024);
    EXPECT_EQ(bomb.size(), 1024u);
    EXPECT_FALSE(platform::QtThumbnailer().makeThumbnail(bomb, 128));
    EXPECT_FALSE(platform::QtThumbnailer().makeThumbnail("not an image", 128));

    auto* data = new QMimeData;
    data->setData("image/png", QByteArray::fromStdString(bomb));
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_TRUE(makeStashItemsFromPasteboard(*clipboard, false, false).empty());

    auto* good = new QMimeData;
    good->setData("image/png", QByteArray::fromStdString(encoded(picture, "PNG")));
    QGuiApplication::clipboard()->setMimeData(good);
    auto items = makeStashItemsFromPasteboard(*clipboard, false, false);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Image");
}

} // namespace
} // namespace tarvello
