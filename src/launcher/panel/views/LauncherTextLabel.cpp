#include "launcher/panel/views/LauncherTextLabel.h"

#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarvello {

LauncherTextLabel::LauncherTextLabel(platform::FontSpec font, Qt::Alignment alignment,
                                     Truncation truncation, QWidget* parent)
    : QWidget(parent), font_(font), alignment_(alignment), truncation_(truncation) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(platform::qFont(font_));
}

LauncherTextLabel::~LauncherTextLabel() = default;

void LauncherTextLabel::forgetMeasures() {
    textWidth_.reset();
    laidOut_.reset();
}

void LauncherTextLabel::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    forgetMeasures();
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

void LauncherTextLabel::setWrapsLines(bool wraps) {
    wrapsLines_ = wraps;
    update();
}

namespace {

constexpr int wrappedFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignVCenter;

} // namespace

QSize LauncherTextLabel::sizeWithin(int width) const {
    const auto oneLine = sizeHint();
    if (oneLine.width() <= width) {
        return oneLine;
    }
    if (!wrapsLines_) {
        return {width, oneLine.height()};
    }
    const auto bounds =
        QFontMetrics(font()).boundingRect(QRect(0, 0, width, 100000), wrappedFlags, text_);
    return {std::min(width, bounds.width()), bounds.height()};
}

bool LauncherTextLabel::isWrapped() const {
    return wrapsLines_ && textWidth() > width();
}

void LauncherTextLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        forgetMeasures();
}

namespace {

// One line, trailing spaces counted, as the painter lays out a text it draws in a rectangle.
std::unique_ptr<QTextLayout> oneLine(const QString& text, const QFont& font) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    layout->createLine();
    layout->endLayout();
    return layout;
}

} // namespace

const QTextLayout& LauncherTextLabel::laidOut() const {
    if (laidOut_ && laidOutWidth_ == width())
        return *laidOut_;
    laidOutWidth_ = width();
    // The whole text, shaped once, tells whether it fits.
    if (!laidOut_ || laidOut_->text() != text_)
        laidOut_ = oneLine(text_, font());
    if (laidOut_->lineAt(0).horizontalAdvance() > width())
        laidOut_ = oneLine(displayedText(), font());
    return *laidOut_;
}

void LauncherTextLabel::paintEvent(QPaintEvent*) {
    if (isWrapped()) {
        QPainter painter(this);
        painter.setPen(platform::resolvedQColor(color_, platform::widgetAppearance(*this)));
        painter.drawText(rect(), wrappedFlags, text_);
        return;
    }
    const auto& layout = laidOut();
    const QTextLine line = layout.lineAt(0);
    double x = 0;
    if (alignment_ & Qt::AlignHCenter)
        x = (width() - line.horizontalAdvance()) / 2;
    else if (alignment_ & Qt::AlignRight)
        x = width() - line.horizontalAdvance();
    QPainter painter(this);
    painter.setPen(platform::resolvedQColor(color_, platform::widgetAppearance(*this)));
    // The line's unrounded height, as the painter centres a text in a rectangle.
    layout.draw(&painter, QPointF(x, (height() - line.ascent() - line.descent()) / 2));
}

} // namespace tarvello
