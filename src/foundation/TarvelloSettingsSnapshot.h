#pragma once

#include "foundation/TarvelloUserSettingsSnapshot.h"

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tarvello {

// A setting an import left as it was, under its key in the archive, and why.
struct TarvelloSettingLeftUnchanged {
    std::string key;
    std::string reason;

    bool operator==(const TarvelloSettingLeftUnchanged&) const = default;
};

} // namespace tarvello

// Export and import of the user settings. Main thread.
namespace tarvello::TarvelloSettings {

// The settings as the store reads them now (demo values included). Reads only.
TarvelloUserSettingsSnapshot makeUserSettingsSnapshot();

// Writes an imported snapshot through the setters, field by field, with the run mode last so
// that its change notification finds every other setting in place. A field that does not
// validate keeps its stored value and is returned with the reason; the trigger keys only travel
// as a pair that shares no key, and a bad one is returned once, its partner kept with it.
// `archived`, the archive's "settings" object, tells an unknown run mode or indicator placement
// from a missing one: the snapshot holds the default for both.
std::vector<TarvelloSettingLeftUnchanged>
applyUserSettingsSnapshot(const TarvelloUserSettingsSnapshot& snapshot,
                          const nlohmann::json* archived = nullptr);

// Called by the import once the diagnostics opt-in is written; the diagnostics install it.
void setReportingPreferenceApplier(std::function<void()> applier);

} // namespace tarvello::TarvelloSettings
