#include "performance/views/PerformanceGraphCardView.h"
#include "PerformanceViewsTesting.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/sampling/PerformanceDemoFixtures.h"
#include "performance/sampling/PerformanceFormatting.h"
#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceGraphView.h"
#include "performance/views/PerformancePalette.h"

using namespace tarvello;
using platform::Appearance;
namespace Palette = PerformancePalette;

namespace {

// An accessory that counts its appearance refreshes.
class RefreshableAccessory final : public QWidget, public PerformanceAppearanceRefreshable {
public:
    RefreshableAccessory() { setFixedSize(90, 18); }
    void refreshAppearance() override { ++refreshes; }
    int refreshes = 0;
};

class PerformanceGraphCardViewTest : public tarvello::testing::PerformanceViewsTest {
protected:
    static std::unique_ptr<PerformanceGraphCardView> card(QWidget* accessory, bool showsTitle,
                                                          const QString& title = "CPU History") {
        return std::make_unique<PerformanceGraphCardView>(
            title, Palette::performanceCoralColor(), Palette::performanceTealColor(),
            Palette::performanceAmberColor(), accessory, showsTitle);
    }
};

TEST_F(PerformanceGraphCardViewTest, TheHeaderHoldsAccessoryTitleSpacerAndValues) {
    struct Case {
        bool accessory;
        bool showsTitle;
        int count;
    };
    for (auto c :
         {Case{true, true, 6}, Case{true, false, 5}, Case{false, true, 5}, Case{false, false, 4}}) {
        auto* accessory = c.accessory ? new QWidget : nullptr;
        auto view = card(accessory, c.showsTitle);
        auto header = view->headerViews();
        ASSERT_EQ(static_cast<int>(header.size()), c.count);
        std::size_t i = 0;
        if (c.accessory) {
            EXPECT_EQ(header[i++], accessory);
        }
        if (c.showsTitle) {
            EXPECT_EQ(header[i++], &view->titleLabel());
        }
        EXPECT_EQ(header[i++], nullptr); // the spacer
        EXPECT_EQ(header[i++], &view->valueLabel());
        EXPECT_EQ(header[i++], &view->secondaryValueLabel());
        EXPECT_EQ(header[i++], &view->tertiaryValueLabel());
        // The title is set either way, and shown only in the header.
        EXPECT_EQ(view->titleLabel().text(), "CPU History");
        layOut(*view, QSize(400, 120));
        EXPECT_EQ(view->titleLabel().isVisible(), c.showsTitle);
    }
}

TEST_F(PerformanceGraphCardViewTest, ValuesReadInTheirSeriesColoursAtTheRightEdge) {
    auto view = card(nullptr, true);
    EXPECT_EQ(view->valueLabel().text(), "--");
    EXPECT_TRUE(view->secondaryValueLabel().text().isEmpty());
    EXPECT_EQ(view->valueLabel().textColor(), Palette::performanceCoralColor());
    EXPECT_EQ(view->secondaryValueLabel().textColor(), Palette::performanceTealColor());
    EXPECT_EQ(view->tertiaryValueLabel().textColor(), Palette::performanceAmberColor());
    EXPECT_EQ(view->annotationLabel().parentWidget(), &view->graphView());

    // Hidden labels take no room: the first value is flush right.
    view->valueLabel().setText("42%");
    view->secondaryValueLabel().hide();
    view->tertiaryValueLabel().hide();
    layOut(*view, QSize(400, 120));
    EXPECT_EQ(view->valueLabel().geometry().right(), 400 - 10 - 1);
    EXPECT_EQ(view->titleLabel().x(), 10);
    EXPECT_EQ(view->graphView().geometry().left(), 10);
    EXPECT_EQ(view->graphView().geometry().bottom(), 120 - 8 - 1);
    EXPECT_EQ(view->graphView().y(), view->valueLabel().geometry().bottom() + 1 + 6);
}

TEST_F(PerformanceGraphCardViewTest, ALongTitleIsCutBeforeAnyValue) {
    auto view = card(nullptr, true,
                     "Processor usage of every core over the last six minutes, sampled often");
    view->valueLabel().setText("12%");
    view->secondaryValueLabel().setText("P 18%");
    view->tertiaryValueLabel().setText("E 6%");
    layOut(*view, QSize(260, 100));
    for (auto* value :
         {&view->valueLabel(), &view->secondaryValueLabel(), &view->tertiaryValueLabel()}) {
        EXPECT_EQ(value->width(), value->sizeHint().width());
        EXPECT_EQ(value->displayedText(), value->text());
    }
    EXPECT_LT(view->titleLabel().width(), view->titleLabel().sizeHint().width());
    EXPECT_TRUE(view->titleLabel().displayedText().endsWith(QChar(0x2026)));
    EXPECT_EQ(view->tertiaryValueLabel().geometry().right(), 260 - 10 - 1);
}

TEST_F(PerformanceGraphCardViewTest, TheAnnotationSitsInTheGraphsTopRightCorner) {
    EXPECT_EQ(performanceGraphAnnotationFrame(QSizeF(300, 80), QSizeF(60, 12)),
              QRectF(240, 2, 60, 12));
    // Never left of the leading edge + 8.
    EXPECT_EQ(performanceGraphAnnotationFrame(QSizeF(50, 80), QSizeF(60, 12)),
              QRectF(8, 2, 42, 12));
    EXPECT_EQ(performanceGraphAnnotationFrame(QSizeF(4, 80), QSizeF(60, 12)), QRectF(4, 2, 0, 12));

    auto view = card(nullptr, true);
    view->annotationLabel().setText("max 100%");
    layOut(*view, QSize(400, 120));
    auto graph = view->graphView().size();
    auto annotation = view->annotationLabel().geometry();
    EXPECT_EQ(annotation.top(), 2);
    EXPECT_EQ(annotation.right(), graph.width() - 1);
    EXPECT_EQ(annotation.width(), view->annotationLabel().sizeHint().width());
    // A longer text moves it.
    view->annotationLabel().setText("maximum 100% over six minutes");
    QApplication::sendPostedEvents();
    EXPECT_EQ(view->annotationLabel().width(), view->annotationLabel().sizeHint().width());
    EXPECT_EQ(view->annotationLabel().geometry().right(), graph.width() - 1);
}

TEST_F(PerformanceGraphCardViewTest, AppearanceRefreshReachesARefreshableAccessory) {
    useAppearance(Appearance::light);
    auto* accessory = new RefreshableAccessory;
    auto view = card(accessory, false);
    auto fill = view->fillColor();
    auto stroke = view->strokeColor();
    useAppearance(Appearance::dark);
    view->refreshAppearance();
    EXPECT_EQ(accessory->refreshes, 1);
    EXPECT_NE(view->fillColor(), fill);
    EXPECT_NE(view->strokeColor(), stroke);
    // A plain accessory is left alone.
    card(new QWidget, true)->refreshAppearance();
}

TEST_F(PerformanceGraphCardViewTest, RendersADemoHistory) {
    auto history = makeDemoPerformanceSnapshots(120);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        auto view = card(nullptr, true);
        auto& graph = view->graphView();
        for (const auto& snapshot : history) {
            graph.primaryValues.push_back(snapshot.cpuUsagePercent);
            graph.secondaryValues.push_back(snapshot.cpuPerformanceCoreUsagePercent);
            graph.tertiaryValues.push_back(snapshot.cpuEfficiencyCoreUsagePercent);
        }
        graph.fixedMaximum = 100;
        graph.topInset = 14;
        const auto& latest = history.back();
        view->valueLabel().setText(
            QString::fromStdString(formatPerformancePercent(latest.cpuUsagePercent)));
        view->secondaryValueLabel().setText(QString::fromStdString(
            "P " + formatPerformancePercent(latest.cpuPerformanceCoreUsagePercent)));
        view->tertiaryValueLabel().setText(QString::fromStdString(
            "E " + formatPerformancePercent(latest.cpuEfficiencyCoreUsagePercent)));
        view->annotationLabel().setText("100%");
        layOut(*view, QSize(416, 132));
        render(*view, "graph-card", appearance);
    }
}

} // namespace
