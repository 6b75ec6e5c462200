#include "platform/ui/QtFileIconSource.h"

#include "platform/ui/ImageThumbnail.h"
#include "platform/ui/OffscreenApplication.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace tarvello::platform {
namespace {

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

std::string bigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A 1 KB PNG whose header claims width × height pixels.
void writeClaimingPng(const std::string& path, std::uint32_t width, std::uint32_t height) {
    const std::string header =
        "IHDR" + bigEndian(width) + bigEndian(height) + "\x08\x06" + std::string(3, '\0');
    std::string png = "\x89PNG\r\n\x1a\n" + bigEndian(13) + header + bigEndian(crc32(header));
    const std::string text =
        "tEXt" + std::string("Comment\0", 8) + std::string(1024 - png.size() - 3 * 12 - 8, 'x');
    png += bigEndian(static_cast<std::uint32_t>(text.size() - 4)) + text + bigEndian(crc32(text));
    for (const std::string empty : {"IDAT", "IEND"}) {
        png += bigEndian(0) + empty + bigEndian(crc32(empty));
    }
    std::ofstream(path, std::ios::binary) << png;
}

class QtFileIconSourceTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    const QtIconImage& qt(const IconImageRef& image) {
        return dynamic_cast<const QtIconImage&>(*image);
    }

    testing::TemporaryFolder folder;
    QtFileIconSource source;
};

TEST_F(QtFileIconSourceTest, IconsAndThumbnailsPaintAtTheirSideInPoints) {
    QImage photo(400, 200, QImage::Format_RGB32);
    photo.fill(QColor(40, 120, 200));
    QPainter(&photo).fillRect(0, 0, 200, 200, QColor(230, 160, 40));
    ASSERT_TRUE(photo.save(QString::fromStdString(folder / "photo.png")));
    std::ofstream(folder / "notes.txt") << "text";

    const auto icon = source.iconForFile(folder / "notes.txt", 60);
    const auto folderIcon = source.iconForFile(folder.path(), 14);
    const auto thumbnail = source.thumbnail(folder / "photo.png", 60, 2);
    ASSERT_TRUE(icon && folderIcon && thumbnail);
    EXPECT_DOUBLE_EQ(icon->side(), 60);
    EXPECT_NEAR(qt(icon).image.deviceIndependentSize().width(), 60, 0.5);
    EXPECT_NEAR(qt(folderIcon).image.deviceIndependentSize().width(), 14, 0.5);
    EXPECT_EQ(qt(thumbnail).image.size(), QSize(120, 60)); // fits 60 points at scale 2
    EXPECT_EQ(qt(thumbnail).image.pixelColor(10, 30), QColor(230, 160, 40));

    // Side by side for a person to look at.
    QImage sheet(400, 140, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(QPointF(10, 10), qt(icon).image);
    painter.drawImage(QPointF(90, 10), qt(folderIcon).image);
    painter.drawImage(QPointF(120, 10), qt(thumbnail).image);
    painter.end();
    const auto output =
        std::filesystem::path(testing::buildDirectory()) / "test-output" / "file-icons";
    std::filesystem::create_directories(output);
    EXPECT_TRUE(sheet.save(QString::fromStdString((output / "icons.png").string())));
}

TEST_F(QtFileIconSourceTest, ApplicationsShowTheirEntrysIconElseAGenericOne) {
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(folder / "red.png")));
    std::ofstream(folder / "editor.desktop")
        << "[Desktop Entry]\nName=Editor\nIcon=" << (folder / "red.png") << "\n";
    std::ofstream(folder / "plain.desktop") << "[Desktop Action New]\nIcon=" << (folder / "red.png")
                                            << "\n[Desktop Entry]\nName=Plain\n"
                                               "Icon=no-such-icon-in-any-theme\n";

    const QImage entry = qt(source.iconForFile(folder / "editor.desktop", 60)).image;
    EXPECT_EQ(entry.pixelColor(30, 30), QColor(Qt::red));
    const QImage generic = qt(source.iconForFile("/Applications/Absent.app", 60)).image;
    EXPECT_EQ(generic.pixelColor(8, 30).alpha(), 255) << "a plate, not an empty picture";
    EXPECT_NE(generic.pixelColor(30, 30), QColor(Qt::red));
    const QImage plain = qt(source.iconForFile(folder / "plain.desktop", 60)).image;
    EXPECT_EQ(plain.pixelColor(8, 30).alpha(), 255);
    EXPECT_NE(plain.pixelColor(30, 30), QColor(Qt::red))
        << "only the entry's own group names its icon";
    // One name keeps its plate, and another name gets another one.
    EXPECT_EQ(qt(source.iconForFile("/Applications/Absent.APP", 60)).image, generic);
    EXPECT_NE(qt(source.iconForFile("/Applications/Other.app", 60)).image, generic);
    // An entry's plate is that of its Name, not of its file's name.
    std::ofstream(folder / "debian-plain.desktop") << "[Desktop Entry]\nName=Plain\n";
    EXPECT_EQ(qt(source.iconForFile(folder / "debian-plain.desktop", 60)).image,
              qt(source.iconForFile("/Applications/Plain.app", 60)).image);
}

TEST_F(QtFileIconSourceTest, NoThumbnailForWhatIsNoSafeImage) {
    writeClaimingPng(folder / "bomb.png", 100'000, 100'000);
    ASSERT_EQ(std::filesystem::file_size(folder / "bomb.png"), 1024u);
    ASSERT_EQ(QImageReader(QString::fromStdString(folder / "bomb.png")).size(),
              QSize(100'000, 100'000));
    std::ofstream(folder / "notes.txt") << "text";
    EXPECT_EQ(source.thumbnail(folder / "bomb.png", 60, 2), nullptr);
    EXPECT_EQ(source.thumbnail(folder / "notes.txt", 60, 2), nullptr);
    EXPECT_EQ(source.thumbnail(folder / "missing.png", 60, 2), nullptr);
    EXPECT_FALSE(readImageThumbnail(QString::fromStdString(folder / "bomb.png"), 120));
}

} // namespace
} // namespace tarvello::platform
