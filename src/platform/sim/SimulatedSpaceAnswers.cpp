#include "platform/sim/SimulatedDesktop.h"

#include <stdexcept>

namespace tarvello::platform {

void SimulatedDesktop::setSpansDisplays(bool spans) {
    std::lock_guard lock(world_->mutex);
    world_->spaceScript.spansDisplays = spans;
    world_->preferences["com.apple.spaces"]["spans-displays"] = spans;
}

void SimulatedDesktop::scriptManagedDisplaySpaces(std::optional<PropertyArray> answer) {
    std::lock_guard lock(world_->mutex);
    world_->spaceScript.managedDisplaySpaces = std::move(answer);
}

void SimulatedDesktop::clearManagedDisplaySpacesScript() {
    std::lock_guard lock(world_->mutex);
    world_->spaceScript.managedDisplaySpaces.reset();
}

void SimulatedDesktop::queueActiveSpaceAnswers(std::vector<std::uint64_t> answers) {
    std::lock_guard lock(world_->mutex);
    auto& queued = world_->spaceScript.activeSpaceAnswers;
    queued.insert(queued.end(), answers.begin(), answers.end());
}

void SimulatedDesktop::queueCurrentSpaceAnswers(std::uint32_t displayID,
                                                std::vector<std::uint64_t> answers) {
    std::lock_guard lock(world_->mutex);
    if (!world_->displayLocked(displayID)) {
        throw std::invalid_argument("no display " + std::to_string(displayID));
    }
    auto& queued = world_->spaceScript.currentSpaceAnswers[displayID];
    queued.insert(queued.end(), answers.begin(), answers.end());
}

void SimulatedDesktop::setDisplayUUIDFails(std::uint32_t displayID, bool fails) {
    std::lock_guard lock(world_->mutex);
    if (!world_->displayLocked(displayID)) {
        throw std::invalid_argument("no display " + std::to_string(displayID));
    }
    if (fails) {
        world_->spaceScript.failingDisplayUUIDs.insert(displayID);
    } else {
        world_->spaceScript.failingDisplayUUIDs.erase(displayID);
    }
}

std::size_t SimulatedDesktop::windowServerCallCount(std::string_view call) const {
    std::lock_guard lock(world_->mutex);
    const auto& counts = world_->spaceScript.callCounts;
    auto found = counts.find(call);
    return found == counts.end() ? 0 : found->second;
}

} // namespace tarvello::platform
