#pragma once

#include "platform/desktop/AXValue.h"

#include <optional>
#include <utility>

namespace tarvello::platform::axanswers {

// The answers every accessibility implementation gives most often.
inline AXAttributeResult value(AXValue answer) {
    return {AXError::success, std::move(answer)};
}

inline AXAttributeResult noValue() {
    return {AXError::noValue, std::nullopt};
}

inline AXAttributeResult unsupported() {
    return {AXError::attributeUnsupported, std::nullopt};
}

} // namespace tarvello::platform::axanswers
