#include "platform/sim/SimulatedFileIconSource.h"

#include "platform/core/Scheduler.h"

namespace tarvello::platform {

IconImageRef SimulatedFileIconSource::iconForFile(const std::string& path, double side) {
    std::lock_guard lock(mutex_);
    ++icons_;
    return std::make_shared<SimulatedIconImage>(SimulatedIconImage::Kind::icon, path, side);
}

IconImageRef SimulatedFileIconSource::thumbnail(const std::string& path, double side,
                                                double scale) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    Scheduler::current().waitUntil(
        lock, gateOpened_, [this] { return !gateClosed_; }, -1);
    --waiting_;
    ++renders_;
    if (refused_.contains(path)) {
        return nullptr;
    }
    return std::make_shared<SimulatedIconImage>(SimulatedIconImage::Kind::thumbnail, path, side,
                                                scale);
}

void SimulatedFileIconSource::refuseThumbnail(const std::string& path) {
    std::lock_guard lock(mutex_);
    refused_.insert(path);
}

void SimulatedFileIconSource::closeRenderGate() {
    std::lock_guard lock(mutex_);
    gateClosed_ = true;
}

void SimulatedFileIconSource::openRenderGate() {
    std::lock_guard lock(mutex_);
    gateClosed_ = false;
    gateOpened_.notify_all();
}

int SimulatedFileIconSource::iconCount() const {
    std::lock_guard lock(mutex_);
    return icons_;
}

int SimulatedFileIconSource::renderCount() const {
    std::lock_guard lock(mutex_);
    return renders_;
}

int SimulatedFileIconSource::waitingRenderCount() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

} // namespace tarvello::platform
