#include "bar/TimeDisplayView.h"

#include "bar/model/ClockItemGeometry.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/GregorianCalendar.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "runtime/DemoReferenceDate.h"
#include "runtime/LaunchSwitches.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace tarvello {

TimeDisplayView::TimeDisplayView(QWidget* parent)
    : PassivePanelButton(parent), clockDisplayMode_(TarvelloSettings::clockDisplayMode()) {
    setToolTip("Clock");
    setAccessibleName("Clock");
    setAttribute(Qt::WA_Hover);
    updateAndScheduleTick();
}

TimeDisplayView::~TimeDisplayView() {
    cancelTimer();
}

void TimeDisplayView::cancelTimer() {
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
}

void TimeDisplayView::setClockEnabled(bool enabled) {
    if (enabled == isClockEnabled_) {
        return;
    }
    isClockEnabled_ = enabled;
    if (enabled) {
        updateAndScheduleTick();
        return;
    }
    cancelTimer();
    isHovered_ = false;
    isDetailPresented_ = false;
    timeText_.clear();
    setAccessibleDescription({});
    update();
}

void TimeDisplayView::setClockDisplayMode(TarvelloClockDisplayMode mode) {
    if (mode != clockDisplayMode_) {
        clockDisplayMode_ = mode;
        updateTime();
    }
}

void TimeDisplayView::setDetailPresented(bool presented) {
    isDetailPresented_ = presented;
    update();
}

double TimeDisplayView::highlightWidth() const {
    return clockDisplayMode_ == TarvelloClockDisplayMode::analog ? analogHighlightWidth
                                                                 : digitalHighlightWidth;
}

void TimeDisplayView::updateTime() {
    displayedDate_ =
        isDemoModeEnabled() ? initDemoReferenceDate() : platform::Clock::current().now();
    static const platform::DateFormatter formatter{"HH:mm", std::nullopt, std::nullopt};
    timeText_ = QString::fromStdString(formatter.string(displayedDate_));
    setAccessibleDescription(timeText_);
    update();
}

void TimeDisplayView::updateAndScheduleTick() {
    if (!isClockEnabled_) {
        return;
    }
    cancelTimer();
    updateTime();
    if (isDemoModeEnabled()) {
        return; // the demo clock stands still
    }
    QPointer<TimeDisplayView> weak(this);
    timer_ = platform::WorkItem::make([weak] {
        if (weak) {
            weak->updateAndScheduleTick();
        }
    });
    platform::MainQueue::asyncAfter(
        ClockItemGeometry::nextTickInterval(platform::Clock::current().now()), timer_);
}

void TimeDisplayView::enterEvent(QEnterEvent* event) {
    PassivePanelButton::enterEvent(event);
    isHovered_ = true;
    update();
}

void TimeDisplayView::leaveEvent(QEvent* event) {
    PassivePanelButton::leaveEvent(event);
    isHovered_ = false;
    update();
}

void TimeDisplayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    QRectF bounds(rect());
    if (isHighlighted()) {
        QRectF highlight(bounds.center().x() - highlightWidth() / 2,
                         bounds.center().y() - highlightHeight / 2, highlightWidth(),
                         highlightHeight);
        QPainterPath shape;
        shape.addRoundedRect(highlight.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(
            shape, platform::resolvedQColor(TarvelloPalette::itemBackgroundColor(), appearance));
        painter.strokePath(
            shape,
            QPen(platform::resolvedQColor(TarvelloPalette::strongBorderColor(), appearance), 1));
    }
    if (clockDisplayMode_ == TarvelloClockDisplayMode::analog) {
        QRectF icon(bounds.center().x() - analogIconSide / 2,
                    bounds.center().y() - analogIconSide / 2, analogIconSide, analogIconSide);
        drawAnalogClock(painter, icon);
        return;
    }
    painter.setFont(
        platform::qFont(platform::monospacedDigitSystemFont(22, platform::FontWeight::medium)));
    painter.setPen(platform::resolvedQColor(TarvelloPalette::primaryTextColor(), appearance));
    painter.drawText(bounds, Qt::AlignCenter, timeText_);
}

void TimeDisplayView::drawAnalogClock(QPainter& painter, const QRectF& bounds) const {
    if (bounds.width() <= 4 || bounds.height() <= 4) {
        return;
    }
    auto colour = platform::resolvedQColor(TarvelloPalette::primaryTextColor(),
                                           platform::widgetAppearance(*this));
    auto ring = colour;
    ring.setAlphaF(0.48f);
    auto side = std::floor(std::min(bounds.width(), bounds.height()) - 2);
    QRectF square(std::floor(bounds.center().x() - side / 2),
                  std::floor(bounds.center().y() - side / 2), side, side);
    auto centre = square.center();
    auto radius = side / 2;
    painter.setPen(QPen(ring, 1.25));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(square.adjusted(0.7, 0.7, -0.7, -0.7));

    auto parts = platform::GregorianCalendar::current().components(displayedDate_);
    auto angles = ClockItemGeometry::handAngles(parts.hour.value_or(0), parts.minute.value_or(0),
                                                parts.second.value_or(0));
    // Angles grow counter-clockwise with y up; the view's y grows down.
    auto hand = [&](double angle, double length, double width) {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre,
                         centre + QPointF(std::cos(angle) * length, -std::sin(angle) * length));
    };
    hand(angles.hour, 0.48 * radius, 1.9);
    hand(angles.minute, 0.68 * radius, 1.35);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, 1.7, 1.7);
}

} // namespace tarvello
