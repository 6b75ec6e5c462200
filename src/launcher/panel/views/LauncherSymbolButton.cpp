#include "launcher/panel/views/LauncherSymbolButton.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/views/Capsule.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace tarvello {

namespace P = TarvelloPalette;

namespace {

void drawSymbolCentred(QPainter& painter, const platform::SymbolImage& symbol, const QRectF& box,
                       const QColor& tint) {
    QRectF target(QPointF(0, 0), symbol.size());
    target.moveCenter(box.center());
    symbol.draw(painter, target, tint);
}

} // namespace

LauncherSymbolButton::LauncherSymbolButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void LauncherSymbolButton::setSymbol(std::optional<platform::SymbolImage> symbol) {
    symbol_ = std::move(symbol);
    update();
}

void LauncherSymbolButton::setContentTint(const platform::DynamicColor& tint) {
    tint_ = tint;
    update();
}

void LauncherSymbolButton::setAlphaValue(double alpha) {
    alpha_ = alpha;
    update();
}

void LauncherSymbolButton::paintEvent(QPaintEvent*) {
    if (!symbol_) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha_ * (isDown() ? 0.7 : 1.0));
    drawSymbolCentred(painter, *symbol_, QRectF(rect()),
                      platform::resolvedQColor(tint_, platform::widgetAppearance(*this)));
}

LauncherTabControl::LauncherTabControl(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void LauncherTabControl::setSegments(std::vector<Segment> segments) {
    segments_ = std::move(segments);
    updateGeometry();
    update();
}

void LauncherTabControl::setSelectedSegment(int segment) {
    selected_ = segment;
    update();
}

int LauncherTabControl::segmentAt(QPoint point) const {
    if (!rect().contains(point)) {
        return -1;
    }
    const int segment = point.x() / segmentWidth;
    return segment < static_cast<int>(segments_.size()) ? segment : -1;
}

QSize LauncherTabControl::sizeHint() const {
    return {segmentWidth * static_cast<int>(segments_.size()), 28};
}

bool LauncherTabControl::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int segment = segmentAt(help->pos());
        if (segment >= 0) {
            QToolTip::showText(help->globalPos(),
                               segments_[static_cast<std::size_t>(segment)].toolTip, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void LauncherTabControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = platform::widgetAppearance(*this);
    const bool dark = P::isDarkAppearance(appearance);
    const QRectF bounds(rect());
    drawCapsule(painter, bounds, platform::resolvedQColor(P::subtleFillColor(), appearance));
    for (int index = 0; index < static_cast<int>(segments_.size()); ++index) {
        const QRectF box(index * segmentWidth, 0, segmentWidth, bounds.height());
        const bool selected = index == selected_;
        if (selected) {
            // The selected segment is a raised capsule inside the track.
            const auto fill =
                dark ? P::raisedFillColor().dark : P::hoverTitleBackgroundColor().light;
            drawCapsule(painter, box.adjusted(2, 2, -2, -2), platform::toQColor(fill));
        }
        const auto& image = segments_[static_cast<std::size_t>(index)].image;
        if (image) {
            drawSymbolCentred(painter, *image, box,
                              platform::resolvedQColor(selected ? P::sharedLabelColor()
                                                                : P::sharedSecondaryLabelColor(),
                                                       appearance));
        }
    }
}

void LauncherTabControl::mousePressEvent(QMouseEvent* event) {
    const int segment = segmentAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || segment < 0) {
        event->ignore();
        return;
    }
    if (segment != selected_) {
        setSelectedSegment(segment);
        if (onChange) {
            onChange();
        }
    }
}

} // namespace tarvello
