// The "settings" object of an imported archive, decoded and applied to the settings.

#include "FuzzEnvironment.h"
#include "FuzzSupport.h"
#include "foundation/TarvelloSettingsSnapshot.h"

#include <nlohmann/json.hpp>

using namespace tarvello;
using fuzz::require;

namespace {

TarvelloUserSettingsSnapshot appliedToFreshSettings(const TarvelloUserSettingsSnapshot& snapshot) {
    fuzz::resetStandardDefaults();
    TarvelloSettings::applyUserSettingsSnapshot(snapshot);
    fuzz::environment().runUntilIdle();
    return TarvelloSettings::makeUserSettingsSnapshot();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto json = nlohmann::json::parse(data, data + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    std::string error;
    auto snapshot = TarvelloUserSettingsSnapshot::fromJSON(json, &error);
    if (!snapshot) {
        require(!error.empty(), "a refusal names the key");
        return 0;
    }
    auto written = snapshot->toJSON();
    auto reread = TarvelloUserSettingsSnapshot::fromJSON(written, &error);
    require(reread == snapshot, "a snapshot round trips");
    require(std::hash<TarvelloUserSettingsSnapshot>{}(*reread) ==
                std::hash<TarvelloUserSettingsSnapshot>{}(*snapshot),
            "equal snapshots hash equal");

    // Importing skips what does not validate; what it leaves must import to itself again.
    auto imported = appliedToFreshSettings(*snapshot);
    require(appliedToFreshSettings(imported) == imported, "an applied snapshot re-applies as is");
    require(TarvelloUserSettingsSnapshot::fromJSON(imported.toJSON()) == imported,
            "the settings export what they hold");
    return 0;
}
