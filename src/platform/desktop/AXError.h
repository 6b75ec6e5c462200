#pragma once

#include <cstdint>

namespace tarvello::platform {

// Result of an accessibility call. Callers handle these by value; any other code an
// application answers with passes through unchanged.
enum class AXError : std::int32_t {
    success = 0,
    failure = -25200,
    illegalArgument = -25201,
    invalidElement = -25202,
    cannotComplete = -25204,
    attributeUnsupported = -25205,
    actionUnsupported = -25206,
    notificationUnsupported = -25207,
    notImplemented = -25208,
    notificationAlreadyRegistered = -25209,
    notificationNotRegistered = -25210,
    apiDisabled = -25211,
    noValue = -25212,
};

constexpr std::int32_t axErrorCode(AXError error) {
    return static_cast<std::int32_t>(error);
}

constexpr AXError axErrorFromCode(std::int32_t code) {
    return static_cast<AXError>(code);
}

} // namespace tarvello::platform
