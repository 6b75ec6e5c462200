#pragma once

#include "platform/core/DispatchQueue.h"

#include <functional>

namespace tarvello {

// The two queues on which blocking accessibility and window-server reads run, created once on
// first use. Both are concurrent: queries finish in any order.
const platform::DispatchQueue& makeAXQueryQueue();
const platform::DispatchQueue& makeSpaceQueryQueue();

// Sends one blocking query to one of the two queues and returns at once. The work hands its
// result to the main queue itself.
void performWindowQuery(const platform::DispatchQueue& queue, std::function<void()> work);

} // namespace tarvello
