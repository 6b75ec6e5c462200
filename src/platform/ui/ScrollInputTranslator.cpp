#include "platform/ui/ScrollInputTranslator.h"

#include <QPointingDevice>
#include <QWheelEvent>

namespace tarvello::platform {

namespace {

constexpr double eighthsPerNotch = 120;

ScrollPhase phaseOf(Qt::ScrollPhase phase) {
    switch (phase) {
    case Qt::ScrollBegin:
        return ScrollPhase::began;
    case Qt::ScrollUpdate:
        return ScrollPhase::changed;
    case Qt::ScrollEnd:
        return ScrollPhase::ended;
    case Qt::NoScrollPhase:
    case Qt::ScrollMomentum:
        break;
    }
    return ScrollPhase::none;
}

} // namespace

ScrollInput scrollInputFromQt(const QWheelEvent& event) {
    ScrollInput input;
    const QPoint pixels = event.pixelDelta();
    // Only trackpads report phases; their ends carry no movement.
    const auto* device = event.pointingDevice();
    input.hasPreciseScrollingDeltas =
        !pixels.isNull() || event.phase() != Qt::NoScrollPhase ||
        (device && device->type() == QInputDevice::DeviceType::TouchPad);
    if (input.hasPreciseScrollingDeltas) {
        input.scrollingDeltaX = pixels.x();
        input.scrollingDeltaY = pixels.y();
    } else {
        input.scrollingDeltaX = event.angleDelta().x() / eighthsPerNotch;
        input.scrollingDeltaY = event.angleDelta().y() / eighthsPerNotch;
    }
    if (event.phase() == Qt::ScrollMomentum) {
        input.momentumPhase = ScrollPhase::changed;
    } else {
        input.phase = phaseOf(event.phase());
    }
    input.isDirectionInvertedFromDevice = event.inverted();
    input.timestamp = static_cast<double>(event.timestamp()) / 1000;
    input.location = {event.position().x(), event.position().y()};
    return input;
}

ScrollInputTranslator::ScrollInputTranslator(Delivery deliver) : deliver_(std::move(deliver)) {
    pause_.setSingleShot(true);
    pause_.setInterval(gesturePauseMilliseconds);
    QObject::connect(&pause_, &QTimer::timeout, [this] { finishPendingGesture(); });
}

void ScrollInputTranslator::handle(const QWheelEvent& event) {
    auto input = scrollInputFromQt(event);
    if (event.phase() == Qt::ScrollMomentum) {
        isInMomentum_ = true;
    } else if (event.phase() == Qt::ScrollEnd && isInMomentum_) {
        isInMomentum_ = false;
        input.phase = ScrollPhase::none;
        input.momentumPhase = ScrollPhase::ended;
    } else if (event.phase() == Qt::NoScrollPhase && input.hasPreciseScrollingDeltas) {
        input.phase = isInUnphasedGesture_ ? ScrollPhase::changed : ScrollPhase::began;
        isInUnphasedGesture_ = true;
        pause_.start();
    } else if (event.phase() == Qt::ScrollBegin) {
        isInMomentum_ = false;
    }
    last_ = input;
    deliver_(input);
}

void ScrollInputTranslator::finishPendingGesture() {
    if (!isInUnphasedGesture_)
        return;
    isInUnphasedGesture_ = false;
    pause_.stop();
    auto ended = last_;
    ended.scrollingDeltaX = 0;
    ended.scrollingDeltaY = 0;
    ended.phase = ScrollPhase::ended;
    deliver_(ended);
}

} // namespace tarvello::platform
