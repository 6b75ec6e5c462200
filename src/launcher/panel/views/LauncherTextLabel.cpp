#include "launcher/panel/views/LauncherTextLabel.h"

#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tarvello {

LauncherTextLabel::LauncherTextLabel(platform::FontSpec font, Qt::Alignment alignment,
                                     Truncation truncation, QWidget* parent)
    : QWidget(parent), font_(font), alignment_(alignment), truncation_(truncation) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(platform::qFont(font_));
}

void LauncherTextLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    textWidth_.reset();
    updateGeometry();
    update();
}

void LauncherTextLabel::setTextColor(const platform::DynamicColor& color) {
    color_ = color;
    update();
}

double LauncherTextLabel::textWidth() const {
    if (!textWidth_)
        textWidth_ = QFontMetricsF(font()).horizontalAdvance(text_);
    return *textWidth_;
}

QString LauncherTextLabel::displayedText() const {
    const auto mode = truncation_ == Truncation::tail ? Qt::ElideRight : Qt::ElideMiddle;
    return QFontMetricsF(font()).elidedText(text_, mode, width());
}

int LauncherTextLabel::lineHeight() const {
    return static_cast<int>(std::ceil(QFontMetricsF(font()).height()));
}

QSize LauncherTextLabel::sizeHint() const {
    return {static_cast<int>(std::ceil(textWidth())), lineHeight()};
}

QSize LauncherTextLabel::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void LauncherTextLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        textWidth_.reset();
}

void LauncherTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(platform::resolvedQColor(color_, platform::widgetAppearance(*this)));
    painter.setFont(font());
    painter.drawText(rect(), static_cast<int>(alignment_ | Qt::AlignVCenter), displayedText());
}

} // namespace tarvello
