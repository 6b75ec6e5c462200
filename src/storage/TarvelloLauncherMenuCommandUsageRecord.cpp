#include "storage/TarvelloLauncherMenuCommandUsageRecord.h"

#include "platform/text/Normalization.h"
#include "storage/LearningRecordCoding.h"

namespace tarvello {

using namespace learningcoding;

nlohmann::json TarvelloLauncherMenuCommandUsageRecord::toJson() const {
    return {{"applicationSelectionKey", applicationSelectionKey},
            {"commandKey", commandKey},
            {"usageCount", usageCount}};
}

std::optional<TarvelloLauncherMenuCommandUsageRecord>
TarvelloLauncherMenuCommandUsageRecord::fromJson(const nlohmann::json& json, std::string* error) {
    if (!requireObject(json, error)) {
        return std::nullopt;
    }
    auto applicationSelectionKey = requiredText(json, "applicationSelectionKey", error);
    if (!applicationSelectionKey) {
        return std::nullopt;
    }
    auto commandKey = requiredText(json, "commandKey", error);
    if (!commandKey) {
        return std::nullopt;
    }
    auto usageCount = requiredInteger(json, "usageCount", error);
    if (!usageCount) {
        return std::nullopt;
    }
    return TarvelloLauncherMenuCommandUsageRecord{std::move(*applicationSelectionKey),
                                                  std::move(*commandKey), *usageCount};
}

bool TarvelloLauncherMenuCommandUsageRecord::operator==(
    const TarvelloLauncherMenuCommandUsageRecord& other) const {
    return usageCount == other.usageCount &&
           platform::isCanonicallyEquivalent(applicationSelectionKey,
                                             other.applicationSelectionKey) &&
           platform::isCanonicallyEquivalent(commandKey, other.commandKey);
}

} // namespace tarvello

std::size_t std::hash<tarvello::TarvelloLauncherMenuCommandUsageRecord>::operator()(
    const tarvello::TarvelloLauncherMenuCommandUsageRecord& record) const {
    using namespace tarvello::learningcoding;
    std::size_t seed = canonicalTextHash(record.applicationSelectionKey);
    combine(seed, canonicalTextHash(record.commandKey));
    combine(seed, std::hash<std::int64_t>{}(record.usageCount));
    return seed;
}
