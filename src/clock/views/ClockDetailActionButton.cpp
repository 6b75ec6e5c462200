#include "clock/views/ClockDetailActionButton.h"

#include "foundation/views/InsetRoundedView.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarvello {

namespace {

constexpr double titleInset = 10;
constexpr double buttonHeight = 24;
const platform::FontSpec titleFont = platform::systemFont(11, platform::FontWeight::semibold);

} // namespace

ClockDetailActionButton::ClockDetailActionButton(Handler actionHandler, QWidget* parent)
    : QAbstractButton(parent), actionHandler_(std::move(actionHandler)) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (actionHandler_) {
            actionHandler_(*this);
        }
    });
}

void ClockDetailActionButton::setLook(platform::DynamicColor fill, platform::DynamicColor border,
                                      platform::DynamicColor tint, double cornerRadius) {
    fill_ = fill;
    border_ = border;
    tint_ = tint;
    cornerRadius_ = cornerRadius;
    update();
}

void ClockDetailActionButton::setSymbolName(std::string name, double pointSize) {
    symbolName_ = std::move(name);
    symbolPointSize_ = pointSize;
    update();
}

QSize ClockDetailActionButton::sizeHint() const {
    if (!symbolName_.empty()) {
        return {24, 24};
    }
    QFontMetricsF metrics(platform::qFont(titleFont));
    auto width = std::ceil(metrics.horizontalAdvance(text()) + 2 * titleInset);
    return {static_cast<int>(width), static_cast<int>(buttonHeight)};
}

void ClockDetailActionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bounds(rect());
    QPainterPath fill;
    fill.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    painter.fillPath(fill, platform::resolvedQColor(fill_, appearance));
    auto stroke = insetStroke(bounds, cornerRadius_, 0, 1);
    QPainterPath border;
    border.addRoundedRect(stroke.rect, stroke.radius, stroke.radius);
    painter.strokePath(border, QPen(platform::resolvedQColor(border_, appearance), 1));
    auto tint = platform::resolvedQColor(tint_, appearance);
    if (!symbolName_.empty()) {
        if (auto symbol = platform::SymbolImage::named(symbolName_, symbolPointSize_,
                                                       platform::FontWeight::semibold)) {
            auto size = symbol->size();
            // Scaled down to fit, never up.
            auto scale =
                std::min({1.0, bounds.width() / size.width(), bounds.height() / size.height()});
            QSizeF drawn(size.width() * scale, size.height() * scale);
            QRectF target(bounds.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
            symbol->draw(painter, target, tint);
        }
        return;
    }
    painter.setFont(platform::qFont(titleFont));
    painter.setPen(tint);
    painter.drawText(bounds, Qt::AlignCenter, text());
}

} // namespace tarvello
