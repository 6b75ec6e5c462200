#include "platform/ui/Fonts.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/TextLine.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

class FontsTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    static double width(const QString& text, FontSpec font) {
        return TextLine({text, font, {}}).typographicWidth();
    }
};

TEST_F(FontsTest, EveryDesignMapsToAnInstalledFamilyAndWeight) {
    struct Case {
        FontSpec request;
        const char* family;
        int weight;
        const char* name;
    };
    const Case cases[] = {
        {systemFont(13), "Inter", QFont::Normal, "Inter-Regular"},
        {systemFont(11, FontWeight::semibold), "Inter", QFont::DemiBold, "Inter-SemiBold"},
        {roundedSystemFont(10, FontWeight::bold), "Inter", QFont::Bold, "Inter-Bold"},
        {monospacedDigitSystemFont(10, FontWeight::bold), "Inter", QFont::Bold,
         "Inter-Bold-MonospacedDigits"},
        {monospacedSystemFont(12, FontWeight::medium), "JetBrains Mono", QFont::Medium,
         "JetBrainsMono-Medium"},
    };
    for (const auto& c : cases) {
        QFontInfo info(qFont(c.request));
        EXPECT_EQ(info.family(), c.family) << c.name;
        EXPECT_EQ(info.weight(), c.weight) << c.name;
        EXPECT_EQ(c.request.name(), c.name);
    }
}

TEST_F(FontsTest, PointSizeIsPixelSizeWhateverTheScreen) {
    TextLine line({"H", systemFont(10.5), {}});
    ASSERT_EQ(line.glyphRuns().size(), 1);
    EXPECT_DOUBLE_EQ(line.glyphRuns().front().rawFont().pixelSize(), 10.5);
    EXPECT_GT(line.capHeight(), 7);
    EXPECT_LT(line.capHeight(), 8.5);
}

// Each resized font is a font engine of its own, whose glyphs are drawn anew: a label whose
// text changes must keep drawing with the engine it already used.
TEST_F(FontsTest, LinesOfOneFontAndSizeShareOneScaledFont) {
    auto font = [](const TextLine& line) { return line.glyphRuns().front().rawFont(); };
    TextLine first({"41%", systemFont(12, FontWeight::semibold), {}});
    TextLine second({"42%", systemFont(12, FontWeight::semibold), {}});
    TextLine larger({"41%", systemFont(13, FontWeight::semibold), {}});
    EXPECT_TRUE(font(first) == font(second));
    EXPECT_FALSE(font(first) == font(larger));
    EXPECT_DOUBLE_EQ(font(larger).pixelSize(), 13);
}

// Lines already shaped are kept by text and font: one laid out again is the same line, and the
// same text in another weight is its own.
TEST_F(FontsTest, ALineLaidOutAgainIsTheSameLine) {
    auto glyphs = [](const TextLine& line) {
        return std::pair(line.glyphRuns().front().glyphIndexes(),
                         line.glyphRuns().front().positions());
    };
    TextLine first({"CPU 41%", systemFont(12), {}});
    TextLine bold({"CPU 41%", systemFont(12, FontWeight::bold), {}});
    TextLine again({"CPU 41%", systemFont(12), {}});
    EXPECT_DOUBLE_EQ(again.typographicWidth(), first.typographicWidth());
    EXPECT_EQ(glyphs(again), glyphs(first));
    EXPECT_GT(bold.typographicWidth(), first.typographicWidth());
}

// A reading that moves is taken from a kept line with other digits; it must be the line that
// shaping gives, for every digit in every place, ligatures and contextual forms included.
TEST_F(FontsTest, ALineThatDiffersOnlyInDigitsIsTheLineShapingGives) {
    struct Glyphs {
        std::vector<std::pair<QList<quint32>, QList<QPointF>>> runs;
        double width = 0;
        bool operator==(const Glyphs&) const = default;
    };
    auto glyphsOf = [](const TextLine& line) {
        Glyphs result{{}, line.typographicWidth()};
        for (const auto& run : line.glyphRuns()) {
            result.runs.emplace_back(run.glyphIndexes(), run.positions());
        }
        return result;
    };
    // A new thread keeps no lines yet, so there the text is shaped.
    auto shapedAfresh = [&](const QString& text, const FontSpec& font) {
        Glyphs result;
        std::thread([&] { result = glyphsOf(TextLine({text, font, {}})); }).join();
        return result;
    };
    for (auto font : {monospacedSystemFont(10, FontWeight::medium),
                      monospacedSystemFont(11, FontWeight::semibold)}) {
        for (QString pattern : {"CPU 42%", "↑ 512B/s", "↓ 2.0K/s", "12:30", "0x1f"}) {
            TextLine twin({pattern, font, {}});
            for (qsizetype place = 0; place < pattern.size(); ++place) {
                for (char digit = '0'; pattern[place].isDigit() && digit <= '9'; ++digit) {
                    auto text = pattern;
                    text[place] = QChar(digit);
                    auto shaped = shapedAfresh(text, font);
                    EXPECT_EQ(glyphsOf(TextLine({text, font, {}})), shaped) << text.toStdString();
                    EXPECT_EQ(glyphsOf(twin.withText(text)), shaped) << text.toStdString();
                }
            }
        }
    }
}

// A text of another shape than the line's is shaped, in the line's font and colour.
TEST_F(FontsTest, ALineWithAnotherTextKeepsItsFontAndColour) {
    auto font = monospacedSystemFont(10, FontWeight::medium);
    auto color = DynamicColor::fixed({1, 0, 0, 1});
    TextLine line({"CPU 42%", font, color});
    for (QString text : {"CPU 100%", "MEM 42%", "CPU --", "", "CPU 4.2%"}) {
        auto changed = line.withText(text);
        TextLine shaped({text, font, color});
        EXPECT_EQ(changed.attributedText().text, text);
        EXPECT_EQ(changed.attributedText().font, font);
        EXPECT_EQ(changed.attributedText().color, color);
        EXPECT_DOUBLE_EQ(changed.typographicWidth(), shaped.typographicWidth())
            << text.toStdString();
        EXPECT_EQ(changed.glyphRuns().size(), shaped.glyphRuns().size()) << text.toStdString();
    }
}

TEST_F(FontsTest, MonospacedDigitsHaveOneAdvanceAndOtherTextKeepsItsOwn) {
    auto tabular = monospacedDigitSystemFont(10, FontWeight::bold);
    auto proportional = systemFont(10, FontWeight::bold);
    EXPECT_NE(width("1111", proportional), width("0000", proportional));
    EXPECT_DOUBLE_EQ(width("1111", tabular), width("0000", tabular));
    EXPECT_DOUBLE_EQ(width("+", tabular), width("+", proportional));
    EXPECT_DOUBLE_EQ(width("19+", tabular) - width("+", tabular), width("00", tabular));
}

TEST_F(FontsTest, LineMetricsWithoutFontOrInk) {
    TextLine unstyled({"Hi", std::nullopt, {}});
    EXPECT_GT(unstyled.typographicWidth(), 0);
    EXPECT_EQ(unstyled.capHeight(), 0);

    TextLine space({" ", systemFont(11), {}});
    EXPECT_GT(space.typographicWidth(), 0);
    EXPECT_TRUE(space.imageBounds().isEmpty());

    TextLine empty({"", systemFont(11), {}});
    EXPECT_EQ(empty.typographicWidth(), 0);
    EXPECT_EQ(empty.capHeight(), 0);

    auto bounds = TextLine({"H", systemFont(20), {}}).imageBounds();
    EXPECT_LT(bounds.bottom(), 0.5) << "ink sits on the baseline";
    EXPECT_LT(bounds.top(), -12);
}

TEST_F(FontsTest, StandardWidgetsTakeTheSystemFontByDefault) {
    // What ensureApplication sets up, as the program does at start.
    QFontInfo font(QGuiApplication::font());
    EXPECT_EQ(font.family(), "Inter");
    EXPECT_EQ(font.pixelSize(), 13);

    // The toolkit's SVG text (in application icons) scales the default font by its point
    // size: a font sized in pixels only left such text unsized, and the icon undrawn.
    QSvgRenderer svg(QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="30">
        <text x="2" y="22">Xg</text></svg>)"));
    ASSERT_TRUE(svg.isValid());
    QImage picture(60, 30, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    svg.render(&painter);
    painter.end();
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            inked += qGray(picture.pixel(x, y)) < 128;
        }
    }
    EXPECT_GT(inked, 20) << "the text is drawn";
}

} // namespace
