#include "platform/ui/SyntheticInput.h"
#include "platform/ui/OffscreenApplication.h"
#include "platform/ui/WidgetImage.h"
#include "support/TestPaths.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarvello::platform;

namespace {

// Records what reaches it, in its own coordinates.
class Recorder final : public QWidget {
public:
    Recorder(std::string name, std::vector<std::string>& log, QWidget* parent = nullptr)
        : QWidget(parent), name_(std::move(name)), log_(log) {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }
    bool ignoreClicks = false;

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter:
            record("enter");
            break;
        case QEvent::Leave:
            record("leave");
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto point = mouse->position().toPoint();
            record(kind(event->type()) + " " + std::to_string(point.x()) + "," +
                   std::to_string(point.y()));
            if (ignoreClicks && event->type() != QEvent::MouseMove) {
                mouse->ignore();
                return false;
            }
            return true;
        }
        case QEvent::Wheel:
            record("wheel " + std::to_string(static_cast<QWheelEvent*>(event)->angleDelta().y()));
            return true;
        case QEvent::KeyPress:
            record("key " + static_cast<QKeyEvent*>(event)->text().toStdString());
            return true;
        default:
            break;
        }
        return QWidget::event(event);
    }

private:
    static std::string kind(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
            return "press";
        case QEvent::MouseButtonRelease:
            return "release";
        case QEvent::MouseButtonDblClick:
            return "double";
        default:
            return "move";
        }
    }
    void record(const std::string& what) { log_.push_back(name_ + " " + what); }

    std::string name_;
    std::vector<std::string>& log_;
};

class SyntheticInputTest : public ::testing::Test {
protected:
    QApplication& application = ensureApplication();
    std::vector<std::string> log;
    Recorder root{"root", log};
    Recorder* left = new Recorder("left", log, &root);
    Recorder* right = new Recorder("right", log, &root);

    SyntheticInputTest() {
        root.resize(200, 100);
        left->setGeometry(0, 0, 100, 100);
        right->setGeometry(100, 0, 100, 100);
        root.show();
    }
};

TEST_F(SyntheticInputTest, MouseGoesToTheChildUnderThePointInItsCoordinates) {
    SyntheticInput input(root);
    input.moveMouse({10, 10});
    input.click({150, 20});
    input.leave();
    EXPECT_EQ(log, (std::vector<std::string>{"left enter", "left move 10,10", "left leave",
                                             "right enter", "right move 50,20", "right press 50,20",
                                             "right release 50,20", "right leave"}));
}

TEST_F(SyntheticInputTest, IgnoredClicksTravelToTheParent) {
    left->ignoreClicks = true;
    SyntheticInput input(root);
    input.press({30, 40});
    EXPECT_EQ(log, (std::vector<std::string>{"left press 30,40", "root press 30,40"}));
}

TEST_F(SyntheticInputTest, DragStaysWithTheWidgetThatTookThePress) {
    SyntheticInput input(root);
    input.drag({50, 50}, {150, 50}, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"left enter", "left move 50,50", "left press 50,50",
                                             "left move 100,50", "left move 150,50",
                                             "left release 150,50"}));
}

TEST_F(SyntheticInputTest, KeysGoToTheFocusedWidgetAndWheelToThePoint) {
    right->setFocus();
    SyntheticInput input(root);
    input.type("aB");
    input.scroll({20, 20}, {0, -120});
    EXPECT_EQ(log, (std::vector<std::string>{"right key a", "right key B", "left wheel -120"}));
}

TEST(WidgetImageTest, RendersAtScaleAndWritesNestedPng) {
    ensureApplication();
    struct Painted final : QWidget {
        void paintEvent(QPaintEvent*) override {
            QPainter(this).fillRect(QRect(5, 0, 5, 10), Qt::red);
        }
    } widget;
    widget.resize(10, 10);

    auto image = renderWidget(widget, 2, QColor(Qt::white));
    EXPECT_EQ(image.size(), QSize(20, 20));
    EXPECT_EQ(image.pixelColor(19, 19), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(9, 10), QColor(Qt::white));
    EXPECT_EQ(renderWidget(widget).pixelColor(0, 0).alpha(), 0);

    auto file = std::filesystem::path(tarvello::testing::buildDirectory()) / "test-output" /
                "platform-ui" / "nested" / "widget.png";
    std::filesystem::remove(file);
    ASSERT_TRUE(writeWidgetPng(widget, file, 3));
    QImage written(QString::fromStdString(file.string()));
    EXPECT_EQ(written.size(), QSize(30, 30));
    EXPECT_FALSE(writeWidgetPng(widget, "/proc/no-such-place/widget.png"));
}

TEST(WidgetImageTest, GraphicsEffectsAreDrawnForWindowsAndChildren) {
    ensureApplication();
    struct Red final : QWidget {
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
    };
    QWidget parent;
    parent.resize(30, 30);
    auto* child = new Red;
    child->setParent(&parent);
    child->setGeometry(10, 10, 10, 10);
    Red window;
    window.resize(10, 10);
    for (QWidget* widget : {static_cast<QWidget*>(child), static_cast<QWidget*>(&window)}) {
        widget->setGraphicsEffect(new QGraphicsDropShadowEffect(widget));
        auto image = renderWidget(*widget, 2);
        EXPECT_EQ(image.size(), QSize(20, 20));
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    }
    EXPECT_EQ(child->parentWidget(), &parent);
    EXPECT_EQ(window.parentWidget(), nullptr);
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isVisible());
}

} // namespace
