#include "platform/ui/TranslucentWindowShaper.h"
#include "platform/ui/OffscreenApplication.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarvello::platform;

namespace {

// A translucent window painting a rounded panel, or only its frame with the inside clear.
class PanelWindow final : public QWidget {
public:
    QRectF panel{10, 10, 100, 60};
    bool frameOnly = false;

    explicit PanelWindow(bool translucent = true)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        setGeometry(30, 30, 120, 80);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(frameOnly ? QPen(Qt::blue, 3) : Qt::NoPen);
        painter.setBrush(frameOnly ? QBrush() : QBrush(QColor(30, 30, 30, 235)));
        painter.drawRoundedRect(panel, 8, 8);
    }
};

class Badge final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

class TranslucentWindowShaperTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication().installEventFilter(&shaper); }

    // Paints and the shaping that follows them.
    static void settle() {
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    static QRegion shapeOf(const QWidget& window) { return window.windowHandle()->mask(); }

    TranslucentWindowShaper shaper;
};

TEST_F(TranslucentWindowShaperTest, ATranslucentWindowIsCutToThePixelsItPaints) {
    PanelWindow panel;
    PanelWindow frame;
    frame.frameOnly = true;
    PanelWindow opaque(false);
    for (auto* window : {&panel, &frame, &opaque}) {
        window->show();
    }
    settle();
    EXPECT_TRUE(shapeOf(panel).contains(QPoint(60, 40)));
    EXPECT_TRUE(shapeOf(panel).contains(QPoint(60, 11)));
    EXPECT_FALSE(shapeOf(panel).contains(QPoint(11, 11))) << "the rounded corner";
    EXPECT_FALSE(shapeOf(panel).contains(QPoint(5, 40))) << "around the panel";
    EXPECT_TRUE(shapeOf(frame).contains(QPoint(10, 40))) << "the frame's side";
    EXPECT_FALSE(shapeOf(frame).contains(QPoint(60, 40))) << "the frame's inside stays clear";
    EXPECT_TRUE(shapeOf(opaque).isEmpty()) << "an opaque window is left whole";
}

// Its first paint comes after the display shows it: mapped with nothing in sight and cut in the
// next turn, before that paint; resized, cut at once.
TEST_F(TranslucentWindowShaperTest, AWindowIsCutBeforeItIsShownOrResized) {
    PanelWindow window;
    window.show();
    EXPECT_FALSE(shapeOf(window).intersects(window.rect())) << "nothing in sight while mapping";
    QCoreApplication::processEvents();
    EXPECT_TRUE(shapeOf(window).contains(QPoint(60, 40)));
    EXPECT_FALSE(shapeOf(window).contains(QPoint(11, 11))) << "the rounded corner";

    window.panel = QRectF(10, 10, 150, 60);
    window.resize(170, 80);
    EXPECT_TRUE(shapeOf(window).contains(QPoint(140, 40))) << "the panel grown";
    EXPECT_FALSE(shapeOf(window).contains(QPoint(159, 11))) << "its corner moved";

    window.hide();
    window.panel = QRectF(70, 10, 40, 60);
    window.show();
    EXPECT_FALSE(shapeOf(window).intersects(window.rect())) << "nothing of the old picture";
    QCoreApplication::processEvents();
    EXPECT_FALSE(shapeOf(window).contains(QPoint(30, 40))) << "shown again with another picture";
    EXPECT_TRUE(shapeOf(window).contains(QPoint(90, 40)));

    // Resized before its first cut: cut once, at the size it has then.
    window.hide();
    window.show();
    window.panel = QRectF(10, 10, 200, 60);
    window.resize(220, 80);
    EXPECT_FALSE(shapeOf(window).intersects(window.rect()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(shapeOf(window).contains(QPoint(190, 40)));
}

TEST_F(TranslucentWindowShaperTest, TheShapeFollowsWhatIsPaintedLater) {
    PanelWindow window;
    window.show();
    settle();
    auto* badge = new Badge(&window);
    badge->setGeometry(112, 0, 8, 8);
    badge->show();
    settle();
    EXPECT_TRUE(shapeOf(window).contains(QPoint(115, 3))) << "a badge shown past the panel";
    EXPECT_TRUE(shapeOf(window).contains(QPoint(60, 40)));

    badge->hide();
    window.panel = QRectF(10, 10, 50, 60);
    window.update();
    settle();
    EXPECT_FALSE(shapeOf(window).contains(QPoint(115, 3))) << "the badge hidden";
    EXPECT_FALSE(shapeOf(window).contains(QPoint(90, 40))) << "where the panel was";
    EXPECT_TRUE(shapeOf(window).contains(QPoint(30, 40)));

    // Shown again with another picture: shaped anew, not from what it showed before.
    window.hide();
    window.panel = QRectF(70, 10, 40, 60);
    window.show();
    settle();
    EXPECT_FALSE(shapeOf(window).contains(QPoint(30, 40)));
    EXPECT_TRUE(shapeOf(window).contains(QPoint(90, 40)));
}

TEST_F(TranslucentWindowShaperTest, AWindowPaintingNothingShowsNoPixel) {
    PanelWindow window;
    window.panel = QRectF();
    window.show();
    settle();
    // An empty mask would be no mask at all: the window whole, black where clear.
    EXPECT_FALSE(shapeOf(window).isEmpty());
    EXPECT_TRUE(shapeOf(window).intersected(window.rect()).isEmpty());

    // Shown again, it is cut to something of it in sight, or the display would never ask for
    // the paint that shapes it.
    window.hide();
    window.panel = QRectF(10, 10, 100, 60);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shapeOf(window).isEmpty() || shapeOf(window).intersects(window.rect()));
    settle();
    EXPECT_TRUE(shapeOf(window).contains(QPoint(60, 40)));
    EXPECT_FALSE(shapeOf(window).contains(QPoint(11, 11)));
}

TEST_F(TranslucentWindowShaperTest, AWindowWithAMaskOfItsOwnKeepsIt) {
    PanelWindow window;
    window.show();
    settle();
    const QRegion own(0, 0, 5, 5);
    window.setMask(own);
    window.update();
    settle();
    EXPECT_EQ(shapeOf(window), own);
    window.hide();
    window.show();
    settle();
    EXPECT_EQ(shapeOf(window), own);
}

TEST_F(TranslucentWindowShaperTest, WindowsAreWholeWhileTheShapingIsOffAndCutAgainAfter) {
    PanelWindow window;
    window.show();
    settle();
    ASSERT_FALSE(shapeOf(window).isEmpty());

    shaper.setShaping(false);
    EXPECT_TRUE(shapeOf(window).isEmpty());
    window.update();
    settle();
    EXPECT_TRUE(shapeOf(window).isEmpty()) << "a paint meanwhile";
    PanelWindow shown;
    shown.show();
    window.resize(140, 90);
    settle();
    EXPECT_TRUE(shapeOf(shown).isEmpty()) << "a window shown meanwhile";
    EXPECT_TRUE(shapeOf(window).isEmpty()) << "a resize meanwhile";

    // Cut again from what it shows, without waiting for a paint of its own.
    shaper.setShaping(true);
    settle();
    EXPECT_TRUE(shapeOf(window).contains(QPoint(60, 40)));
    EXPECT_FALSE(shapeOf(window).contains(QPoint(11, 11)));
}

} // namespace
