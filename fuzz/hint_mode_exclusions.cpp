// The stored list of applications in which hint mode is off.

#include "FuzzEnvironment.h"
#include "FuzzSupport.h"
#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeys.h"
#include "platform/core/UserDefaults.h"

using namespace tarvello;
using Entry = TarvelloHintModeExcludedApplication;
using fuzz::require;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& scheduler = fuzz::environment();
    fuzz::resetStandardDefaults();
    platform::PropertyData stored(data, data + size);
    auto decoded = Entry::decodeList(stored);

    auto encoded = Entry::encodeList(decoded);
    require(encoded.has_value(), "decoded entries encode");
    require(Entry::decodeList(*encoded) == decoded, "entries round trip");

    platform::UserDefaults::standard().set(TarvelloSettingsKeys::hintModeExcludedApplications,
                                           stored);
    auto listed = TarvelloSettings::hintModeExcludedApplications();
    require(listed == Entry::deduplicated(decoded), "the settings list the distinct entries");
    for (const auto& entry : listed) {
        if (entry.bundleIdentifier) {
            require(TarvelloSettings::isHintModeExcluded(entry.bundleIdentifier, std::nullopt),
                    "a listed identifier is excluded");
        }
    }
    TarvelloSettings::setHintModeExcludedApplications(decoded);
    require(TarvelloSettings::hintModeExcludedApplications() == listed, "saving keeps the list");
    scheduler.runUntilIdle();
    return 0;
}
