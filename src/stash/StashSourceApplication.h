#pragma once

#include "platform/desktop/RunningApplication.h"
#include "stash/StashItem.h"

#include <optional>

namespace tarvello {

// The application to credit for contents it put somewhere; none for this program, Universal
// Control and processes that are no user application. Main thread.
std::optional<StashSourceApplication>
makeStashSourceApplication(const platform::RunningApplication& application);

} // namespace tarvello
