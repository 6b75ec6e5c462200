#pragma once

#include "platform/core/DispatchQueue.h"

namespace tarvello::platform {

// The shared concurrent queue of a quality of service, for short work that needs no queue of
// its own. Two calls with one quality of service give the same queue.
const DispatchQueue& globalQueue(QualityOfService qos);

} // namespace tarvello::platform
