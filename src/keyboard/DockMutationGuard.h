#pragma once

#include "keyboard/KeyboardLayerServices.h"

#include <functional>

namespace tarvello {

// Runs one change of the Dock so that the click interceptor never measures a Dock in motion:
// it forgets the Dock's geometry first, then, after the change, waits a quiet period and
// measures again once the displays settled. A stopped interceptor is not touched. Main thread.
void performGuardedDockMutation(KeyboardLayerServices::DockInterceptor& interceptor,
                                const std::function<void()>& mutation);

} // namespace tarvello
