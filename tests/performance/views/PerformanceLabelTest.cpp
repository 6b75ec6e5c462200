#include "foundation/views/TarvelloLabel.h"

#include "PerformanceViewsTesting.h"
#include "performance/views/PerformancePalette.h"

#include <QBoxLayout>

using namespace tarvello;
using platform::Appearance;

namespace {

class PerformanceLabelTest : public tarvello::testing::PerformanceViewsTest {
protected:
    static TarvelloLabel* label(const QString& text) {
        return makeTarvelloLabel(text, platform::systemFont(11, platform::FontWeight::semibold),
                                 PerformancePalette::performanceLabelColor());
    }
};

TEST_F(PerformanceLabelTest, OneLineSizedToItsTextThatGivesWayFirst) {
    std::unique_ptr<TarvelloLabel> text(label("CPU Usage"));
    EXPECT_EQ(text->text(), "CPU Usage");
    EXPECT_EQ(text->lineBreak(), TarvelloLabel::LineBreak::truncateTail);
    EXPECT_EQ(text->horizontalCompressionResistance(), 250);
    EXPECT_EQ(text->sizeHint().width(), std::ceil(text->textWidth()));
    EXPECT_GT(text->sizeHint().height(), 11);
    EXPECT_LT(text->sizeHint().height(), 16);
    EXPECT_EQ(text->minimumSizeHint().width(), 0);
    EXPECT_EQ(text->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    EXPECT_EQ(text->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    struct Case {
        int hugging;
        int resistance;
        QSizePolicy::Policy policy;
    };
    const Case cases[] = {{250, 1000, QSizePolicy::Minimum},
                          {1000, 250, QSizePolicy::Maximum},
                          {1000, 1000, QSizePolicy::Fixed},
                          {749, 750, QSizePolicy::Minimum}};
    for (const auto& c : cases) {
        text->setHorizontalHugging(c.hugging);
        text->setHorizontalCompressionResistance(c.resistance);
        EXPECT_EQ(text->sizePolicy().horizontalPolicy(), c.policy) << c.hugging << c.resistance;
    }
    EXPECT_EQ(text->minimumSizeHint().width(), text->sizeHint().width());
}

TEST_F(PerformanceLabelTest, TooNarrowCutsAtTheTailOrClips) {
    std::unique_ptr<TarvelloLabel> text(label("Efficiency cores"));
    text->resize(text->sizeHint());
    EXPECT_EQ(text->displayedText(), "Efficiency cores");
    text->resize(static_cast<int>(text->textWidth() / 2), text->height());
    auto shown = text->displayedText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(QString("Efficiency cores").startsWith(shown.chopped(1)));
    EXPECT_GT(shown.size(), 2);
    text->resize(1, text->height());
    EXPECT_EQ(text->displayedText(), QString(QChar(0x2026)));

    text->setLineBreak(TarvelloLabel::LineBreak::clip);
    EXPECT_EQ(text->displayedText(), "Efficiency cores");
}

} // namespace
