#pragma once

// The launch switches live with the application runtime, below every subsystem.
#include "app/runtime/LaunchSwitches.h"
