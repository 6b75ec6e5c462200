#include "performance/sampling/linux/RunningApplicationMetadata.h"

#include "platform/desktop/Workspace.h"
#include "platform/text/Trimming.h"

namespace tarvello::RunningApplicationMetadata {

namespace {

bool isTrue(const std::optional<platform::PropertyDictionary>& dictionary, const char* key) {
    if (!dictionary) {
        return false;
    }
    auto found = dictionary->find(key);
    if (found == dictionary->end()) {
        return false;
    }
    auto flag = found->second.get<bool>();
    return flag && *flag;
}

} // namespace

PerformanceProcessTargets::ApplicationMetadata
makeApplicationMetadata(const platform::RunningApplicationState& application,
                        const BundleInformationReader& bundleInformation) {
    std::optional<platform::PropertyDictionary> information;
    if (application.bundlePath && bundleInformation) {
        information = bundleInformation(*application.bundlePath);
    }
    PerformanceProcessTargets::ApplicationMetadata metadata;
    if (application.localizedName) {
        metadata.name = platform::trimmingWhitespaceAndNewlines(*application.localizedName);
    }
    metadata.bundleIdentifier = application.bundleIdentifier;
    metadata.bundlePath = application.bundlePath;
    metadata.activationPolicy = static_cast<int>(application.activationPolicy);
    metadata.isAgent = isTrue(information, "LSUIElement") ||
                       application.activationPolicy == platform::ActivationPolicy::accessory;
    metadata.isBackgroundOnly =
        isTrue(information, "LSBackgroundOnly") ||
        application.activationPolicy == platform::ActivationPolicy::prohibited;
    return metadata;
}

Table read(platform::Workspace& workspace, const BundleInformationReader& bundleInformation) {
    Table table;
    for (const auto& application : workspace.runningApplications()) {
        auto state = application->state();
        table.insert_or_assign(state.processIdentifier,
                               makeApplicationMetadata(state, bundleInformation));
    }
    return table;
}

} // namespace tarvello::RunningApplicationMetadata
