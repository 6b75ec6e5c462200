#include "bar/StashButtonStandIn.h"

#include "bar/model/BarFeatureItems.h"
#include "foundation/TarvelloPalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

StashButtonStandIn::StashButtonStandIn(QWidget* parent) : PassivePanelButton(parent) {
    setToolTip("Stash");
}

void StashButtonStandIn::setStashEnabled(bool enabled) {
    isStashEnabled_ = enabled;
    if (!enabled) {
        isDetailPresented = false;
    }
    update();
}

void StashButtonStandIn::paintEvent(QPaintEvent*) {
    if (!isStashEnabled_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    auto square = stashIconSquare(width(), height());
    QRectF iconRect(square.x, square.y, square.width, square.height);
    if (isDetailPresented) {
        QPainterPath fill;
        fill.addRoundedRect(iconRect.adjusted(2, 2, -2, -2), 7, 7);
        painter.fillPath(
            fill, platform::resolvedQColor(TarvelloPalette::itemBackgroundColor(), appearance));
    }
    static const auto symbol = platform::SymbolImage::named("tray.full", 17);
    if (symbol) {
        symbol->draw(painter, iconRect.adjusted(8, 8, -8, -8),
                     platform::resolvedQColor(TarvelloPalette::primaryTextColor(), appearance));
    }
}

} // namespace tarvello
