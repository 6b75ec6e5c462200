#include "performance/views/PerformanceDisplayView.h"
#include "PerformanceMonitorFixture.h"
#include "PerformanceViewsTesting.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "foundation/views/SymbolView.h"
#include "foundation/views/TarvelloLabel.h"
#include "platform/ui/SyntheticInput.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

using namespace tarvello;
using platform::Appearance;
using Metric = PerformanceBarMetric;

namespace {

class PerformanceDisplayViewTest : public tarvello::testing::PerformanceViewsTest {
protected:
    tarvello::testing::PerformanceMonitorFixture fixture;
    std::vector<double> reportedWidths;

    std::unique_ptr<PerformanceDisplayView> makeView(const PerformanceBarConfiguration& c) {
        TarvelloSettings::setPerformanceBarConfiguration(c);
        auto view = std::make_unique<PerformanceDisplayView>();
        view->preferredWidthDidChange = [this](double width) { reportedWidths.push_back(width); };
        layOut(*view, QSize(static_cast<int>(view->preferredWidth()), 24));
        return view;
    }

    static PerformanceSnapshot snapshot(double cpu) {
        PerformanceSnapshot result;
        result.cpuUsagePercent = cpu;
        result.memoryUsedBytes = 600;
        result.memoryTotalBytes = 1000;
        result.receivedBytesPerSecond = 2048;
        result.sentBytesPerSecond = 512;
        return result;
    }

    void deliver(PerformanceDisplayView& view, double cpu) {
        view.performanceMonitorDidUpdate(*fixture.monitor, snapshot(cpu));
    }

    static std::vector<QString> texts(const PerformanceDisplayView& view) {
        std::vector<QString> result;
        for (int slot = 0; slot < 4; ++slot) {
            result.push_back(view.metricText(slot));
        }
        return result;
    }

    static const PerformanceBarConfiguration& twoColumns() {
        return PerformanceBarConfiguration::makeDefault();
    }
    static PerformanceBarConfiguration oneColumn() {
        return {PerformanceBarLayout::oneColumn,
                {Metric::cpuUsage, Metric::memoryUsage, Metric::cpuTemperature, Metric::uptime}};
    }
};

TEST_F(PerformanceDisplayViewTest, WaitsWithLabelsAndRegistersOnlyVisibleNeeds) {
    auto view = makeView(twoColumns());
    EXPECT_EQ(texts(*view), (std::vector<QString>{"CPU --", "MEM --", "↑ --", "↓ --"}));
    EXPECT_GE(view->preferredWidth(), 140);
    EXPECT_LE(view->preferredWidth(), 200);
    EXPECT_TRUE(view->isObservingPerformance());
    EXPECT_EQ(view->toolTip(), "Performance Monitor");
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);

    auto narrow = makeView(oneColumn());
    EXPECT_GE(narrow->preferredWidth(), 64);
    EXPECT_LE(narrow->preferredWidth(), 140);
    EXPECT_TRUE(narrow->isMetricShown(0));
    EXPECT_FALSE(narrow->isMetricShown(2));
    env.scheduler().runUntilIdle();
    // The thermal and uptime metrics of the hidden slots ask for nothing.
    ASSERT_FALSE(fixture.sampler->activeOptions.empty());
    EXPECT_TRUE(fixture.sampler->activeOptions.back().isEmpty());

    // A new layout re-registers with the right column's needs and reports its width.
    auto wide = oneColumn();
    wide.layout = PerformanceBarLayout::twoColumns;
    narrow->applyConfiguration(wide);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(fixture.sampler->activeOptions.back(),
              (PerformanceSamplingOptions{PerformanceSamplingOptions::thermal,
                                          PerformanceSamplingOptions::uptime}));
    EXPECT_EQ(reportedWidths, std::vector<double>{narrow->preferredWidth()});

    // The same configuration again: texts only, no report, no new registration.
    auto updates = fixture.sampler->activeOptions.size();
    narrow->applyConfiguration(wide);
    env.scheduler().runUntilIdle();
    EXPECT_EQ(reportedWidths.size(), 1u);
    EXPECT_EQ(fixture.sampler->activeOptions.size(), updates);
}

TEST_F(PerformanceDisplayViewTest, HighCPUAlertWidensOneColumnUntilItClears) {
    auto view = makeView(oneColumn());
    auto narrowWidth = view->preferredWidth();
    deliver(*view, 95);
    deliver(*view, 96);
    EXPECT_TRUE(view->activeAlerts().empty());
    EXPECT_EQ(view->metricText(0), "CPU 96%");
    EXPECT_TRUE(reportedWidths.empty());

    deliver(*view, 97);
    ASSERT_EQ(view->activeAlerts().size(), 1u);
    EXPECT_GE(view->preferredWidth(), 140);
    EXPECT_EQ(reportedWidths, std::vector<double>{view->preferredWidth()});
    EXPECT_FALSE(view->isMetricShown(0));
    EXPECT_FALSE(view->alertLabel().isHidden());
    EXPECT_EQ(view->alertLabel().text(), "CPU HIGH 97%");
    ASSERT_TRUE(view->alertIconView().symbol());
    EXPECT_EQ(view->alertIconView().symbol()->name(), "cpu.fill");
    EXPECT_EQ(view->toolTip(), "CPU has stayed above 90% for about 10 seconds.");
    EXPECT_DOUBLE_EQ(view->highlight().fillColor->alpha, 0.24);
    EXPECT_DOUBLE_EQ(view->highlight().strokeColor->alpha, 0.74);

    view->resize(static_cast<int>(view->preferredWidth()), 24);
    QApplication::sendPostedEvents();
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        view->refreshAppearance();
        render(*view, "bar-widget-alert", appearance);
    }

    deliver(*view, 50);
    EXPECT_TRUE(view->activeAlerts().empty());
    EXPECT_EQ(view->preferredWidth(), narrowWidth);
    EXPECT_EQ(reportedWidths.back(), narrowWidth);
    EXPECT_TRUE(view->alertLabel().isHidden());
    EXPECT_TRUE(view->isMetricShown(1));
    EXPECT_EQ(view->toolTip(), "Performance Monitor");
}

TEST_F(PerformanceDisplayViewTest, StoppingWhileHoveredClearsHoverAlertsAndTexts) {
    auto view = makeView(twoColumns());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view.get(), &enter);
    EXPECT_TRUE(view->isHovered());
    EXPECT_GT(view->highlight().fillColor->alpha, 0);
    for (int i = 0; i < 3; ++i) {
        deliver(*view, 99);
    }
    ASSERT_FALSE(view->activeAlerts().empty());

    view->setObservingPerformance(false);
    EXPECT_FALSE(view->isObservingPerformance());
    EXPECT_FALSE(view->isHovered());
    EXPECT_TRUE(view->activeAlerts().empty());
    EXPECT_FALSE(view->latestSnapshot());
    EXPECT_EQ(view->alertEvaluator().consecutiveHighCPUSamples(), 0);
    EXPECT_EQ(view->metricText(0), "CPU --");
    EXPECT_EQ(view->highlight().fillColor->alpha, 0);
    EXPECT_TRUE(view->isMetricShown(3));
}

TEST_F(PerformanceDisplayViewTest, RightClickOpensTheSystemMonitorOnly) {
    auto view = makeView(twoColumns());
    int opened = 0;
    int clicked = 0;
    view->openActivityMonitor = [&] { ++opened; };
    QObject::connect(view.get(), &QAbstractButton::clicked, [&] { ++clicked; });
    platform::SyntheticInput input(*view);
    input.click(QPointF(10, 10), Qt::RightButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(clicked, 0);
    input.click(QPointF(10, 10));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(opened, 1);
}

// Counts the paints of a widget and its children, and the region they covered.
struct PaintCounter final : QObject {
    QRegion painted;
    int paints = 0;
    void watch(QWidget& view) {
        view.installEventFilter(this);
        for (auto* child : view.findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

TEST_F(PerformanceDisplayViewTest, AReadingRepaintsOnlyTheTextThatChanged) {
    auto view = makeView(twoColumns());
    deliver(*view, 30);
    QApplication::processEvents();

    PaintCounter counter;
    counter.watch(*view);
    deliver(*view, 30);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // Only the CPU reading moves: one paint, within its text's frame.
    deliver(*view, 31);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    auto cpuFrame = view->displayLayout().metricFrames[0].toRect();
    EXPECT_FALSE(counter.painted.isEmpty());
    EXPECT_EQ(counter.painted.subtracted(cpuFrame), QRegion());
}

TEST_F(PerformanceDisplayViewTest, AReadingIsPaintedWithinItsDeliveryOnce) {
    auto view = makeView(twoColumns());
    deliver(*view, 30);
    QApplication::processEvents();
    PaintCounter counter;
    counter.watch(*view);

    // Two readings move: both are on screen when the delivery returns, from one paint, and the
    // event loop has nothing left to paint.
    auto moved = snapshot(31);
    moved.receivedBytesPerSecond = 4096;
    view->performanceMonitorDidUpdate(*fixture.monitor, moved);
    EXPECT_EQ(counter.paints, 1);
    auto frames = view->displayLayout().metricFrames;
    EXPECT_EQ(counter.painted.subtracted(QRegion(frames[0].toRect()) + frames[3].toRect()),
              QRegion());
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
}

// Counts the text runs a widget draws; everything else it draws is dropped.
class TextRunCounter final : public QPaintDevice {
public:
    int runs() const { return engine_.runs; }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 24;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }

private:
    struct Engine final : QPaintEngine {
        int runs = 0;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&,
                       Qt::ImageConversionFlags) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override { ++runs; }
        Type type() const override { return User; }
    };
    mutable Engine engine_;
};

TEST_F(PerformanceDisplayViewTest, ARepaintDrawsOnlyTheReadingsInItsRegion) {
    auto view = makeView(twoColumns());
    deliver(*view, 30);
    auto frames = view->displayLayout().metricFrames;
    // CPU at the top left and the last reading at the bottom right: their bounding box holds
    // every reading, the region only these two.
    auto run = [&](const QRegion& region) {
        TextRunCounter device;
        QPainter painter(&device);
        view->render(&painter, QPoint(), region);
        painter.end();
        return device.runs();
    };
    EXPECT_EQ(run(QRegion(frames[0].toRect()) + frames[3].toRect()), 2);
    EXPECT_EQ(run(QRegion(frames[1].toRect())), 1);
    EXPECT_EQ(run(QRegion(view->rect())), 4);
}

TEST_F(PerformanceDisplayViewTest, Pictures) {
    for (auto [configuration, file] : {std::pair{twoColumns(), "bar-widget-two-columns"},
                                       std::pair{oneColumn(), "bar-widget-one-column"}}) {
        auto view = makeView(configuration);
        deliver(*view, 42.4);
        for (auto appearance : {Appearance::light, Appearance::dark}) {
            useAppearance(appearance);
            view->refreshAppearance();
            render(*view, file, appearance);
        }
    }
    // The texts stand over the hover highlight; a column too narrow cuts its texts.
    auto view = makeView(twoColumns());
    deliver(*view, 42.4);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view.get(), &enter);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        useAppearance(appearance);
        view->refreshAppearance();
        render(*view, "bar-widget-hovered", appearance);
    }
    useAppearance(Appearance::light);
    view->refreshAppearance();
    view->resize(84, 24);
    render(*view, "bar-widget-squeezed", Appearance::light);
}

} // namespace
