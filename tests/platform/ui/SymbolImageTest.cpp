#include "platform/ui/SymbolImage.h"

#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/SymbolNames.h"
#include "support/TestPaths.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tarvello::platform;

namespace {

class SymbolImageTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Pixels with any ink, and their bounds, in an image of the symbol.
    struct Ink {
        int pixels = 0;
        QRect bounds;
    };
    static Ink ink(const QImage& image) {
        Ink result;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0) {
                    ++result.pixels;
                    result.bounds |= QRect(x, y, 1, 1);
                }
            }
        }
        return result;
    }
};

TEST_F(SymbolImageTest, EveryMappedNameHasItsGlyph) {
    ASSERT_FALSE(symbolNames().empty());
    for (const auto& entry : symbolNames()) {
        auto symbol = SymbolImage::named(entry.name);
        ASSERT_TRUE(symbol) << entry.name;
        EXPECT_EQ(symbol->name(), entry.name);
        EXPECT_GT(ink(symbol->image(Qt::black, 2)).pixels, 20) << entry.name;
    }
}

TEST_F(SymbolImageTest, TheLaunchersSymbolsAreMapped) {
    for (const char* name : {"app.fill", "chevron.forward", "lock.fill", "lock.open",
                             "magnifyingglass", "square.grid.2x2.fill", "folder.fill"}) {
        EXPECT_TRUE(SymbolImage::named(name, 13, FontWeight::semibold)) << name;
    }
}

TEST_F(SymbolImageTest, UnknownNamesAndEmptySizesGiveNoImage) {
    EXPECT_FALSE(SymbolImage::named("no.such.symbol"));
    EXPECT_FALSE(SymbolImage::named(""));
    EXPECT_FALSE(SymbolImage::named("lock"));
    EXPECT_FALSE(SymbolImage::named("lock.fill", 0));
    EXPECT_FALSE(SymbolImage::named("lock.fill", -3));
    EXPECT_EQ(symbolCodepoint("lock.fill"), u'\ue897');
    EXPECT_EQ(symbolCodepoint("lock.fil"), std::nullopt);
}

TEST_F(SymbolImageTest, SizeFollowsThePointSizeAndTheDrawingStaysInside) {
    auto symbol = SymbolImage::named("star.fill", 20, FontWeight::bold);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->pointSize(), 20);
    EXPECT_EQ(symbol->weight(), FontWeight::bold);
    EXPECT_DOUBLE_EQ(symbol->size().width(), 24);
    EXPECT_DOUBLE_EQ(symbol->size().height(), 24);
    EXPECT_TRUE(QRectF(QPointF(), symbol->size()).contains(symbol->outline().boundingRect()));

    auto image = symbol->image(Qt::black, 2);
    EXPECT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(image.devicePixelRatio(), 2);
    // The star fills the live area: the point size across, and the outline of the weight.
    auto drawn = ink(image).bounds;
    EXPECT_NEAR(drawn.width() / 2.0, 21, 1);
    EXPECT_NEAR(drawn.center().x() / 2.0, 12, 1);
}

TEST_F(SymbolImageTest, HeavierWeightsDrawMoreInkOfTheSameShape) {
    int previous = 0;
    for (auto weight :
         {FontWeight::regular, FontWeight::medium, FontWeight::semibold, FontWeight::bold}) {
        auto symbol = SymbolImage::named("lock.fill", 14, weight);
        ASSERT_TRUE(symbol);
        auto pixels = ink(symbol->image(Qt::black, 4)).pixels;
        EXPECT_GT(pixels, previous);
        previous = pixels;
    }
}

TEST_F(SymbolImageTest, DrawingFitsTheRectangleProportionallyAndCentred) {
    auto symbol = SymbolImage::named("star.fill", 20);
    ASSERT_TRUE(symbol);
    QImage canvas(100, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    symbol->draw(painter, QRectF(10, 5, 80, 30), QColor(255, 0, 0, 128));
    symbol->draw(painter, QRectF(0, 0, 0, 10), Qt::black);
    painter.end();

    auto drawn = ink(canvas).bounds;
    // Scaled to the 30-point height, centred in the 80-point width.
    EXPECT_NEAR(drawn.center().x(), 50, 1.5);
    EXPECT_GE(drawn.top(), 5);
    EXPECT_LE(drawn.bottom(), 35);
    EXPECT_GT(drawn.height(), 20);
    EXPECT_EQ(qAlpha(canvas.pixel(drawn.center())), 128);
    EXPECT_EQ(qRed(canvas.pixel(drawn.center())), 128); // premultiplied
}

TEST_F(SymbolImageTest, EqualityAndAccessibilityDescription) {
    auto a = SymbolImage::named("lock.fill", 11, FontWeight::semibold);
    auto b = SymbolImage::named("lock.fill", 11, FontWeight::semibold);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_TRUE(a->accessibilityDescription().empty());
    a->setAccessibilityDescription("Panel locked open");
    EXPECT_EQ(a->accessibilityDescription(), "Panel locked open");
    EXPECT_FALSE(*a == *b);
    EXPECT_FALSE(*b == *SymbolImage::named("lock.fill", 11));
    EXPECT_FALSE(*b == *SymbolImage::named("lock.open", 11, FontWeight::semibold));
}

// A sheet of every symbol for a person to look at: regular and bold, light and dark.
TEST_F(SymbolImageTest, RendersASheetOfEverySymbol) {
    constexpr int cell = 56;
    constexpr int columns = 4;
    auto names = symbolNames();
    auto rows = static_cast<int>(names.size());
    constexpr double scale = 2;
    QImage sheet(qRound((220 + columns * cell) * scale), qRound(rows * cell * scale),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(scale);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(qFont(systemFont(11)));
    for (int row = 0; row < rows; ++row) {
        auto name = names[static_cast<std::size_t>(row)].name;
        auto top = row * cell;
        painter.setPen(Qt::black);
        painter.drawText(QRectF(8, top, 212, cell), Qt::AlignVCenter,
                         QString::fromUtf8(name.data(), static_cast<int>(name.size())));
        for (int column = 0; column < columns; ++column) {
            auto appearance = column < 2 ? Appearance::light : Appearance::dark;
            auto palette = paletteFor(appearance);
            QRectF box(220 + column * cell, top, cell, cell);
            painter.fillRect(box, palette.color(QPalette::Window));
            auto symbol = SymbolImage::named(
                name, 24, column % 2 == 0 ? FontWeight::regular : FontWeight::bold);
            ASSERT_TRUE(symbol);
            auto size = symbol->size();
            symbol->draw(painter,
                         QRectF(box.center() - QPointF(size.width(), size.height()) / 2, size),
                         palette.color(QPalette::WindowText));
        }
    }
    painter.end();
    auto folder =
        std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" / "symbols";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(sheet.save(QString::fromStdString((folder / "symbols.png").string())));
}

} // namespace
