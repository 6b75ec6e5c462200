#include "stash/views/StashIconPainter.h"
#include "StashViewsTesting.h"
#include "platform/sim/SimulatedFileIconSource.h"

#include <QImage>
#include <QPainter>

using namespace tarvello;

namespace {

class StashIconPainterTest : public tarvello::testing::StashViewsTest {
protected:
    std::shared_ptr<platform::SimulatedFileIconSource> icons =
        std::make_shared<platform::SimulatedFileIconSource>();
    platform::ScopedServiceOverride<platform::FileIconSource> installedIcons{icons};

    void paint(const StashIcon& icon, double side) {
        QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        drawStashIcon(painter, icon, QRectF(0, 0, side, side), Qt::black);
    }
};

TEST_F(StashIconPainterTest, AnIconIsLookedUpOnceHoweverOftenItsRowRepaints) {
    auto file = StashIcon::fileIcon("/home/me/stash-icon-painter/report.pdf");
    for (int repaint = 0; repaint < 5; ++repaint) {
        paint(file, 16);
    }
    EXPECT_EQ(icons->iconCount(), 1);
    paint(file, 32); // another size is another picture
    paint(StashIcon::applicationIcon("/apps/stash-icon-painter/editor.desktop"), 16);
    paint(StashIcon::fileIcon("/home/me/stash-icon-painter/other.pdf"), 16);
    EXPECT_EQ(icons->iconCount(), 4);
    paint(file, 32);
    EXPECT_EQ(icons->iconCount(), 4);
}

} // namespace
