#include "clock/ClockDetailLog.h"

#include "platform/core/Log.h"

namespace tarvello {

void logClockDetail(std::string_view message) {
    platform::Log::component("ClockDetail", message);
}

} // namespace tarvello
