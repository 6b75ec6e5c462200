#include "platform/sim/SimulatedDesktop.h"

namespace tarvello::platform {

void SimulatedDesktop::setInstalledApplication(const std::string& bundleIdentifier,
                                               const std::string& path) {
    std::lock_guard lock(world_->mutex);
    world_->installedApplications[bundleIdentifier] = path;
}

void SimulatedDesktop::setOpenApplicationAnswer(SimulatedOpenApplicationAnswer answer,
                                                const std::string& path) {
    std::lock_guard lock(world_->mutex);
    world_->openApplicationAnswers[path] = std::move(answer);
}

std::vector<std::string> SimulatedDesktop::openApplicationRequests() const {
    std::lock_guard lock(world_->mutex);
    return world_->openApplicationRequests;
}

void SimulatedWorkspace::openApplication(const URL& location,
                                         OpenApplicationCompletion completion) {
    SimulatedOpenApplicationAnswer answer;
    {
        std::lock_guard lock(world_->mutex);
        auto path = location.path();
        world_->openApplicationRequests.push_back(path);
        auto& answers = world_->openApplicationAnswers;
        if (auto found = answers.find(path); found != answers.end()) {
            answer = found->second;
        } else if (auto otherwise = answers.find(""); otherwise != answers.end()) {
            answer = otherwise->second;
        }
    }
    auto block = [error = answer.error, completion = std::move(completion)] { completion(error); };
    if (answer.onMainQueue) {
        MainQueue::asyncAfter(answer.delay, std::move(block));
    } else {
        answerQueue_.asyncAfter(answer.delay, std::move(block));
    }
}

std::optional<URL> SimulatedWorkspace::urlForApplication(const std::string& bundleIdentifier) {
    std::lock_guard lock(world_->mutex);
    if (auto installed = world_->installedApplications.find(bundleIdentifier);
        installed != world_->installedApplications.end()) {
        return URL::fileURL(installed->second, true);
    }
    for (auto pid : world_->launchOrder) {
        auto state = world_->applications.at(pid).running->state();
        if (state.bundleIdentifier == bundleIdentifier && state.bundlePath) {
            return URL::fileURL(*state.bundlePath, true);
        }
    }
    return std::nullopt;
}

} // namespace tarvello::platform
