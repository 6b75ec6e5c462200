#include "platform/desktop/ScriptRunner.h"

#include <memory>

namespace tarvello::platform {

namespace {

class NoScriptingBridge final : public ScriptRunner {
public:
    ScriptRunResult run(const std::string&) override {
        return std::string("this desktop has no scripting bridge");
    }
    bool isAvailable() const override { return false; }
};

} // namespace

ServiceSlot<ScriptRunner>& ScriptRunner::serviceSlot() {
    static ServiceSlot<ScriptRunner> slot(
        []() -> std::shared_ptr<ScriptRunner> { return std::make_shared<NoScriptingBridge>(); });
    return slot;
}

ScriptRunner& ScriptRunner::current() {
    return serviceSlot().get();
}

} // namespace tarvello::platform
