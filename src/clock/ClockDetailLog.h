#pragma once

#include <string_view>

namespace tarvello {

// One line on standard output: "[ClockDetail] " and the message.
void logClockDetail(std::string_view message);

} // namespace tarvello
