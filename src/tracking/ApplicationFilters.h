#pragma once

#include "platform/desktop/RunningApplication.h"

namespace tarvello {

// A bundleless Wine process that owns windows: no bundle, no bundle identifier, named "wine",
// regular policy, run from a Wine installation's "lib/wine/x86_64-unix/wine".
bool isWineWindowOwnerProcess(const platform::RunningApplication& application);

} // namespace tarvello
