#include "platform/ui/ApplicationIconPicture.h"

#include "platform/ui/OffscreenApplication.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace tarvello::platform {
namespace {

TEST(ApplicationIconPicture, AWindowsPixelsAndAPictureFileBecomeImages) {
    ensureApplication();
    ApplicationIcon handed{ApplicationIcon::Kind::pixels, "Viewer", std::nullopt, 2, 1,
                           {0xFFFF0000u, 0x8000FF00u}};
    auto picture = applicationIconPicture(handed, 32);
    ASSERT_EQ(picture.size(), QSize(2, 1));
    EXPECT_EQ(picture.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(picture.pixel(1, 0), 0x8000FF00u);
    // Larger pictures are brought down to the side asked for.
    ApplicationIcon large{ApplicationIcon::Kind::pixels,
                          "Viewer",
                          std::nullopt,
                          128,
                          64,
                          std::vector<std::uint32_t>(128 * 64, 0xFF0000FFu)};
    EXPECT_EQ(applicationIconPicture(large, 32).size(), QSize(32, 16));

    testing::TemporaryFolder folder;
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(Qt::blue);
    auto path = folder.path() + "/viewer.png";
    ASSERT_TRUE(square.save(QString::fromStdString(path)));
    auto file = applicationIconPicture({ApplicationIcon::Kind::named, path}, 16);
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(file.pixel(8, 8), QColor(Qt::blue).rgba());
}

TEST(ApplicationIconPicture, NothingToShowGivesNoImage) {
    ensureApplication();
    EXPECT_TRUE(applicationIconPicture(
                    {ApplicationIcon::Kind::pixels, "Short", std::nullopt, 2, 2, {0xFF000000u}}, 32)
                    .isNull());
    EXPECT_TRUE(applicationIconPicture({ApplicationIcon::Kind::named, "no-such-icon-anywhere"}, 32)
                    .isNull());
    EXPECT_TRUE(applicationIconPicture({ApplicationIcon::Kind::symbol, "app"}, 32).isNull());
}

} // namespace
} // namespace tarvello::platform
