#include "keyboard/layers/views/ElementSearchPositionIndicator.h"

#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/layers/ElementSearchGeometry.h"
#include "keyboard/layers/HintGeometry.h"
#include "keyboard/layers/views/HintOverlay.h"
#include "keyboard/layers/views/PanelSurface.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"
#include "platform/ui/Animator.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtDisplays.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarvello {

namespace {

constexpr double fadeInDuration = 0.08;
constexpr double moveDuration = 0.12;
constexpr double pulseDuration = 0.16;
constexpr double pulseAlpha = 0.72;

QColor accentColor(double alpha) {
    QColor accent = QApplication::palette().color(QPalette::Highlight);
    accent.setAlphaF(float(alpha));
    return accent;
}

QRectF interpolated(const QRectF& from, const QRectF& to, double t) {
    return {from.x() + (to.x() - from.x()) * t, from.y() + (to.y() - from.y()) * t,
            from.width() + (to.width() - from.width()) * t,
            from.height() + (to.height() - from.height()) * t};
}

} // namespace

ElementSearchPositionIndicatorView::ElementSearchPositionIndicatorView(QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ElementSearchPositionIndicatorView::setAlpha(double alpha) {
    alpha_ = alpha;
    update();
}

void ElementSearchPositionIndicatorView::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha_);
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(), [&] {
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const double radius = std::clamp(std::min(r.width(), r.height()) * 0.18, 6.0, 13.0);
        QPainterPath outline;
        outline.addRoundedRect(r, radius, radius);
        painter.fillPath(outline, accentColor(0.13));
        painter.strokePath(outline, QPen(accentColor(0.92), 3));
        const QRectF inner = r.adjusted(4, 4, -4, -4);
        if (inner.width() > 2 && inner.height() > 2) {
            QPainterPath ring;
            const double innerRadius = std::max(radius - 4, 3.0);
            ring.addRoundedRect(inner, innerRadius, innerRadius);
            QColor white = Qt::white;
            white.setAlphaF(0.72f);
            painter.strokePath(ring, QPen(white, 1));
        }
    });
}

void ElementSearchPositionIndicatorView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    redrawOnAppearanceChange(*this, *event);
}

ElementSearchPositionIndicator::ElementSearchPositionIndicator()
    : panel_(HintOverlay::makeOverlayPanel("TarvelloElementSearchPositionIndicator")) {
    view_ = new ElementSearchPositionIndicatorView(panel_.get());
}

ElementSearchPositionIndicator::~ElementSearchPositionIndicator() = default;

void ElementSearchPositionIndicator::show(std::optional<platform::ScreenRect> targetFrame) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto displays = platform::Displays::screens();
    std::vector<platform::ScreenRect> frames;
    for (const auto& display : displays) {
        frames.push_back(display.frame);
    }
    auto marker = elementSearchMarkerFrame(targetFrame, frames);
    if (!marker) {
        hide();
        return;
    }
    auto united = displays.front().bounds;
    for (const auto& display : displays) {
        united = unionRect(united, display.bounds);
    }
    panel_->setGeometry(platform::QtDisplays::toolkitRect(united));
    const QRectF target(marker->x, united.height - marker->y - marker->height, marker->width,
                        marker->height);
    auto& animator = platform::Animator::shared();
    if (!panel_->isVisible() || !view_->isVisible()) {
        view_->setGeometry(target.toRect());
        view_->setAlpha(0);
        view_->show();
        panel_->show();
        panel_->raise();
        animator.add(*view_,
                     {"alpha", "opacity", 0, 1, fadeInDuration, platform::TimingCurve::standard(),
                      [view = view_](double value) { view->setAlpha(value); }, nullptr});
    } else {
        const QRectF start(view_->geometry());
        animator.add(*view_,
                     {"frame", "frame", 0, 1, moveDuration, platform::TimingCurve::easeInEaseOut(),
                      [view = view_, start, target](double t) {
                          view->setGeometry(interpolated(start, target, t).toRect());
                      },
                      nullptr});
    }
    pulse();
    panel_->raise();
}

void ElementSearchPositionIndicator::pulse() {
    const int token = ++view_->pulseToken;
    view_->setAlpha(1);
    auto& animator = platform::Animator::shared();
    auto* view = view_;
    animator.add(
        *view_, {"alpha", "opacity", 1, pulseAlpha, pulseDuration,
                 platform::TimingCurve::standard(), [view](double value) { view->setAlpha(value); },
                 [view, token](bool finished) {
                     if (!finished || view->pulseToken != token) {
                         return;
                     }
                     platform::Animator::shared().add(
                         *view, {"alpha", "opacity", pulseAlpha, 1, pulseDuration,
                                 platform::TimingCurve::standard(),
                                 [view](double value) { view->setAlpha(value); }, nullptr});
                 }});
}

void ElementSearchPositionIndicator::hide() {
    TARVELLO_CHECK_MAIN_THREAD();
    view_->hide();
    panel_->hide();
}

} // namespace tarvello
