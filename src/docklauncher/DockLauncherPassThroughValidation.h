#pragma once

#include "keyboard/DockClickInterceptionRecords.h"

#include <cstdint>
#include <optional>

namespace tarvello {

// Any thread: asks the Dock, on its validation queue, whether the press of a pass-through close
// lies on the program's tile before the proof deadline.
void validateDockPassThroughClose(const DockLauncherPassThroughCloseValidationRequest& request);
// On the validation queue: applies the answer under the registry's lock and hands the outcome
// to the click interceptor on the main queue.
void dispatchPassThroughCloseValidation(
    std::optional<platform::DesktopRect> exactDockItemFrame,
    std::uint64_t completedAtUptimeNanoseconds,
    const DockLauncherPassThroughCloseValidationRequest& request);

} // namespace tarvello
