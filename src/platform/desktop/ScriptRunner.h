#pragma once

#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>
#include <variant>

namespace tarvello::platform {

// What running a script gives: its boolean answer, or the description of the error the run
// reported. None: the text did not compile.
using ScriptRunResult = std::optional<std::variant<bool, std::string>>;

// Compiles and runs scripts that other applications answer. Blocks until the target answers;
// main thread. Linux has no such bridge: by default every run answers an error.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;

    virtual ScriptRunResult run(const std::string& source) = 0;
    // False for the default: Linux has no bridge, and a caller need not report that.
    virtual bool isAvailable() const { return true; }

    static ScriptRunner& current();
    static ServiceSlot<ScriptRunner>& serviceSlot();
};

} // namespace tarvello::platform
