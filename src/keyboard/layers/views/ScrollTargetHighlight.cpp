#include "keyboard/layers/views/ScrollTargetHighlight.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "platform/ui/QtDisplays.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

constexpr double borderInset = 1.5;
constexpr double cornerRadius = 6;
constexpr double lineWidth = 2.5;
constexpr double borderAlpha = 0.9;

QColor qtColor(platform::RGBAColor color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

} // namespace

ScrollTargetHighlightView::ScrollTargetHighlightView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
}

void ScrollTargetHighlightView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto accent = TarvelloSettings::resolvedCGColor(TarvelloPalette::controlAccentColor());
    accent.alpha = borderAlpha;
    QPen pen(qtColor(accent), lineWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QRectF border = QRectF(rect()).adjusted(borderInset, borderInset, -borderInset, -borderInset);
    painter.drawRoundedRect(border, cornerRadius, cornerRadius);
}

void ScrollTargetHighlightView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        update();
    }
}

ScrollTargetHighlight::ScrollTargetHighlight()
    : panel_(std::make_unique<QWidget>(
          nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                       Qt::X11BypassWindowManagerHint)) {
    panel_->setObjectName("TarvelloScrollTargetHighlight");
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_->setAttribute(Qt::WA_TranslucentBackground);
    panel_->setGeometry(0, 0, 100, 100);
    borderView_ = new ScrollTargetHighlightView(panel_.get());
    borderView_->setGeometry(panel_->rect());
}

ScrollTargetHighlight::~ScrollTargetHighlight() = default;

void ScrollTargetHighlight::show(const platform::ScreenRect& frame) {
    auto geometry = platform::QtDisplays::toolkitRect(frame);
    panel_->setGeometry(geometry);
    borderView_->setGeometry(0, 0, geometry.width(), geometry.height());
    borderView_->update();
    panel_->show();
    panel_->raise();
}

void ScrollTargetHighlight::hide() {
    panel_->hide();
}

} // namespace tarvello
