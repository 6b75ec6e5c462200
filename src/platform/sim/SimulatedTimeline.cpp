#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/sim/SimulatedDesktop.h"

#include <cstdio>
#include <stdexcept>

namespace tarvello::platform {

void SimulatedDesktop::startTimeline() {
    startTimeline(timeline_);
}

void SimulatedDesktop::startTimeline(const std::vector<TimelineStep>& timeline) {
    std::weak_ptr<SimulatedDesktop> weakSelf = weak_from_this();
    for (std::size_t index = 0; index < timeline.size(); ++index) {
        const auto& step = timeline[index];
        MainQueue::asyncAfter(step.at, [weakSelf, step, index] {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            try {
                step.apply(*self);
            } catch (const std::invalid_argument& problem) {
                char when[32];
                std::snprintf(when, sizeof when, "%g", step.at);
                auto failure = "timeline[" + std::to_string(index) + "] " + step.call + " at " +
                               when + " s: " + problem.what();
                Log::component("Simulated desktop", failure);
                std::lock_guard lock(self->world_->mutex);
                self->timelineFailures_.push_back(std::move(failure));
            }
        });
    }
}

void SimulatedDesktop::startTimelineOnceTapRuns() {
    std::weak_ptr<SimulatedDesktop> weakSelf = weak_from_this();
    events_.whenTapRuns([weakSelf] {
        if (auto self = weakSelf.lock()) {
            self->startTimeline();
        }
    });
}

std::vector<std::string> SimulatedDesktop::timelineFailures() const {
    std::lock_guard lock(world_->mutex);
    return timelineFailures_;
}

} // namespace tarvello::platform
