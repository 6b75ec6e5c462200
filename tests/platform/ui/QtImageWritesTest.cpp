#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/QtPNGEncoder.h"
#include "platform/ui/QtPasteboard.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QImage>
#include <QImageReader>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

QImage decoded(const std::string& bytes) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

TEST(QtPNGEncoderTest, ThePictureReadsBackWithItsSizeAndColours) {
    CapturedImage image{
        3, 2, {0xFF112233, 0x80445566, 0xFFFFFFFF, 0xFF000000, 0x00000000, 0xFFABCDEF}};
    auto png = QtPNGEncoder().encodePNG(image);
    ASSERT_TRUE(png);
    auto read = decoded(*png);
    EXPECT_EQ(read.size(), QSize(3, 2));
    EXPECT_EQ(read.pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(read.pixel(2, 1), 0xFFABCDEFu);
    EXPECT_EQ(qAlpha(read.pixel(1, 1)), 0);

    EXPECT_FALSE(QtPNGEncoder().encodePNG(CapturedImage{}));
    EXPECT_FALSE(QtPNGEncoder().encodePNG(CapturedImage{2, 2, {0xFF000000}})); // too few pixels
}

TEST(QtPasteboardWriteTest, APNGReplacesTheClipboardAndAnUnknownTypeIsRefused) {
    ensureApplication();
    QtPasteboard pasteboard;
    auto* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    auto png = QtPNGEncoder().encodePNG(CapturedImage{1, 1, {0xFF00FF00}});
    ASSERT_TRUE(png);
    EXPECT_FALSE(pasteboard.writeData("co.example.unknown", "x"));
    EXPECT_EQ(clipboard->text(), "before");
    EXPECT_TRUE(pasteboard.writeData(PasteboardTypes::png, *png));
    const auto* data = clipboard->mimeData();
    ASSERT_TRUE(data);
    EXPECT_FALSE(data->hasText());
    EXPECT_EQ(data->data("image/png").toStdString(), *png);
}

} // namespace
