#include "platform/sim/SimulatedScriptRunner.h"

namespace tarvello::platform {

SimulatedScriptRunner::SimulatedScriptRunner(ScriptRunnerSetup setup)
    : queued_(setup.answers.begin(), setup.answers.end()), otherwise_(std::move(setup.otherwise)) {}

ScriptRunResult SimulatedScriptRunner::run(const std::string& source) {
    std::lock_guard lock(mutex_);
    sent_.push_back(source);
    if (queued_.empty()) {
        return otherwise_;
    }
    auto answer = std::move(queued_.front());
    queued_.pop_front();
    return answer;
}

void SimulatedScriptRunner::queueAnswers(std::vector<ScriptRunResult> answers) {
    std::lock_guard lock(mutex_);
    queued_.insert(queued_.end(), answers.begin(), answers.end());
}

void SimulatedScriptRunner::setOtherwise(ScriptRunResult answer) {
    std::lock_guard lock(mutex_);
    otherwise_ = std::move(answer);
}

std::vector<std::string> SimulatedScriptRunner::sentScripts() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

} // namespace tarvello::platform
