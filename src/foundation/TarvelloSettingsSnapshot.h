#pragma once

#include "foundation/TarvelloUserSettingsSnapshot.h"

#include <functional>

// Export and import of the user settings. Main thread.
namespace tarvello::TarvelloSettings {

// The settings as the store reads them now (demo values included). Reads only.
TarvelloUserSettingsSnapshot makeUserSettingsSnapshot();

// Writes an imported snapshot through the setters, field by field, with the run mode last so
// that its change notification finds every other setting in place. Fields that do not validate
// are skipped; the trigger keys only travel as a pair that each trigger accepts and that shares
// no key.
void applyUserSettingsSnapshot(const TarvelloUserSettingsSnapshot& snapshot);

// Called by the import once the diagnostics opt-in is written; the diagnostics install it.
void setReportingPreferenceApplier(std::function<void()> applier);

} // namespace tarvello::TarvelloSettings
