#include "clock/views/ClockDetailAnimatedContentHost.h"

#include "platform/ui/Animator.h"
#include "platform/ui/ReduceMotion.h"

#include <QGraphicsOpacityEffect>

namespace tarvello {

namespace {

constexpr platform::TimingCurve slideCurve{0.24, 0.88, 0.24, 1.0};

} // namespace

ClockDetailAnimatedContentHost::ClockDetailAnimatedContentHost(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void applyClockDetailNavigationSlide(ClockDetailAnimatedContentHost& host, int direction) {
    if (direction == 0) {
        return;
    }
    platform::Animator::shared().remove(host, ClockDetailAnimatedContentHost::slideKey);
    host.pendingSlide_ = direction;
}

void ClockDetailAnimatedContentHost::setContent(QWidget* view, std::optional<int> direction) {
    if (direction) {
        applyClockDetailNavigationSlide(*this, *direction);
    }
    if (content_) {
        content_->hide();
        content_->deleteLater();
        content_->setParent(nullptr);
    }
    content_ = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    slideOffset_ = 0;
    runPendingSlide();
    layOutContent();
}

void ClockDetailAnimatedContentHost::runPendingSlide() {
    auto direction = pendingSlide_;
    pendingSlide_.reset();
    if (!direction || !content_) {
        return;
    }
    platform::Animation animation;
    animation.key = slideKey;
    animation.duration = slideDuration;
    animation.timingCurve = slideCurve;
    QPointer<QWidget> content = content_;
    if (platform::accessibilityDisplayShouldReduceMotion()) {
        auto* effect = new QGraphicsOpacityEffect(content);
        content->setGraphicsEffect(effect);
        animation.keyPath = "transition.fade";
        animation.apply = [effect](double value) { effect->setOpacity(value); };
        animation.completion = [content](bool) {
            if (content) {
                content->setGraphicsEffect(nullptr);
            }
        };
    } else {
        // The new page comes in from the side of travel: forward from the right.
        animation.keyPath =
            *direction > 0 ? "transition.push.fromRight" : "transition.push.fromLeft";
        animation.from = *direction > 0 ? 1 : -1;
        animation.to = 0;
        QPointer<ClockDetailAnimatedContentHost> self = this;
        animation.apply = [self](double value) {
            if (self) {
                self->slideOffset_ = value * self->width();
                self->layOutContent();
            }
        };
    }
    platform::Animator::shared().add(*this, std::move(animation));
}

void ClockDetailAnimatedContentHost::resizeEvent(QResizeEvent*) {
    layOutContent();
}

void ClockDetailAnimatedContentHost::layOutContent() {
    if (content_) {
        content_->setGeometry(rect().translated(static_cast<int>(slideOffset_), 0));
    }
}

} // namespace tarvello
