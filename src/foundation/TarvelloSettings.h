#pragma once

// The settings store, whole: every group of accessors of `TarvelloSettings`.
#include "foundation/TarvelloSettingsApplications.h"
#include "foundation/TarvelloSettingsFeatures.h"
#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "foundation/TarvelloSettingsPerformanceBar.h"
#include "foundation/TarvelloSettingsRunMode.h"
#include "foundation/TarvelloSettingsSnapshot.h"
