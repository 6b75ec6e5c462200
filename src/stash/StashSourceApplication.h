#pragma once

#include "platform/desktop/RunningApplication.h"
#include "stash/StashItem.h"

#include <functional>
#include <optional>

namespace tarvello {

// The application to credit for contents it put somewhere; none for this program, Universal
// Control and processes that are no user application. Main thread.
std::optional<StashSourceApplication>
makeStashSourceApplication(const platform::RunningApplication& application);

// Whether the program treats a process as a user application. The tracking model's own filter
// replaces this check once it exists; until then a process needs a bundle location and a
// policy other than prohibited.
using StashApplicationAdmission = std::function<bool(const platform::RunningApplication&)>;
void setStashApplicationAdmission(StashApplicationAdmission admission);

} // namespace tarvello
