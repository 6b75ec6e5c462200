#pragma once

#include "platform/desktop/ScriptRunner.h"
#include "platform/sim/ScriptRunnerSetup.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvello::platform {

// Other applications' answers to scripts, as a test or a scenario scripts them: every text sent
// is recorded exactly, and each run takes the next queued answer (true, false, an error or "did
// not compile"), then the standing one. Install it with ScopedScriptRunner. Safe on any thread.
class SimulatedScriptRunner final : public ScriptRunner {
public:
    explicit SimulatedScriptRunner(ScriptRunnerSetup setup = {});

    ScriptRunResult run(const std::string& source) override;

    void queueAnswers(std::vector<ScriptRunResult> answers);
    void setOtherwise(ScriptRunResult answer);
    // Every text run, in order.
    std::vector<std::string> sentScripts() const;

private:
    mutable std::mutex mutex_;
    std::deque<ScriptRunResult> queued_;
    ScriptRunResult otherwise_;
    std::vector<std::string> sent_;
};

using ScopedScriptRunner = ScopedServiceOverride<ScriptRunner>;

} // namespace tarvello::platform
