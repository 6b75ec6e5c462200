#include "settings/SegmentedControl.h"

#include "foundation/TarvelloPalette.h"
#include "platform/ui/Fonts.h"
#include "settings/SettingsAppearance.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarvello {

namespace {

constexpr double cornerRadius = 6;
constexpr double labelPadding = 12;

} // namespace

SegmentedControl::SegmentedControl(std::vector<Segment> segments, QWidget* parent)
    : QWidget(parent), segments_(std::move(segments)) {
    setFont(platform::qFont(platform::systemFont(13)));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SegmentedControl::setSelectedSegment(int index) {
    selected_ = index >= 0 && index < segmentCount() ? index : -1;
    update();
}

const std::string& SegmentedControl::label(int index) const {
    return segments_.at(static_cast<std::size_t>(index)).label;
}

double SegmentedControl::segmentWidth(int index) const {
    const auto& segment = segments_[static_cast<std::size_t>(index)];
    if (segment.width > 0) {
        return segment.width;
    }
    return std::ceil(
        QFontMetricsF(font()).horizontalAdvance(QString::fromStdString(segment.label)) +
        2 * labelPadding);
}

QRectF SegmentedControl::segmentFrame(int index) const {
    double x = 0;
    for (int i = 0; i < index; ++i) {
        x += segmentWidth(i);
    }
    return {x, 0, segmentWidth(index), static_cast<double>(height)};
}

QSize SegmentedControl::sizeHint() const {
    double width = 0;
    for (int i = 0; i < segmentCount(); ++i) {
        width += segmentWidth(i);
    }
    return {static_cast<int>(std::ceil(width)), height};
}

int SegmentedControl::segmentAt(QPointF point) const {
    for (int i = 0; i < segmentCount(); ++i) {
        if (segmentFrame(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

void SegmentedControl::choose(int index) {
    if (index < 0 || index >= segmentCount() || !isEnabled()) {
        return;
    }
    selected_ = index;
    update();
    if (onAction) {
        onAction();
    }
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(QPointF(0, 0), QSizeF(sizeHint())).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(outline, settingsColor(TarvelloPalette::subtleFillColor(), *this));
    painter.setPen(QPen(settingsColor(TarvelloPalette::dividerColor(), *this), 1));
    painter.drawPath(outline);
    for (int i = 0; i < segmentCount(); ++i) {
        auto frame = segmentFrame(i);
        if (i == selected_) {
            QPainterPath fill;
            fill.addRoundedRect(frame.adjusted(2, 2, -2, -2), cornerRadius - 2, cornerRadius - 2);
            painter.fillPath(fill, settingsColor(TarvelloPalette::controlAccentColor(), *this));
        } else if (i > 0 && i - 1 != selected_) {
            painter.setPen(QPen(settingsColor(TarvelloPalette::dividerColor(), *this), 1));
            painter.drawLine(QPointF(frame.left(), 5), QPointF(frame.left(), height - 5));
        }
        auto text = i == selected_ ? QColor(Qt::white)
                                   : settingsColor(TarvelloPalette::labelColor(), *this);
        if (!isEnabled()) {
            text.setAlphaF(text.alphaF() * 0.4f);
        }
        painter.setPen(text);
        painter.setFont(font());
        painter.drawText(frame, Qt::AlignCenter, QString::fromStdString(segments_[i].label));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? segmentAt(event->position()) : -1;
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    auto index = segmentAt(event->position());
    if (event->button() == Qt::LeftButton && index == pressed_) {
        choose(index);
    }
    pressed_ = -1;
}

// Left and right move the selection, as the arrows do on a focused segmented control.
void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        int step = event->key() == Qt::Key_Left ? -1 : 1;
        int start = selected_ < 0 ? (step > 0 ? -1 : segmentCount()) : selected_;
        choose(start + step);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tarvello
