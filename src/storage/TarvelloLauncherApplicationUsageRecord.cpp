#include "storage/TarvelloLauncherApplicationUsageRecord.h"

#include "platform/text/ISO8601.h"
#include "platform/text/Normalization.h"
#include "storage/LearningRecordCoding.h"

namespace tarvello {

using namespace learningcoding;

nlohmann::json TarvelloLauncherApplicationUsageRecord::toJson() const {
    nlohmann::json json = {{"selectionKey", selectionKey}, {"usageCount", usageCount}};
    // A date the text form cannot hold is left out: an empty text would fail the whole import.
    if (auto text = lastUsedAt ? platform::iso8601String(*lastUsedAt) : std::string();
        !text.empty()) {
        json["lastUsedAt"] = std::move(text);
    }
    return json;
}

std::optional<TarvelloLauncherApplicationUsageRecord>
TarvelloLauncherApplicationUsageRecord::fromJson(const nlohmann::json& json, std::string* error) {
    if (!requireObject(json, error)) {
        return std::nullopt;
    }
    TarvelloLauncherApplicationUsageRecord record;
    auto selectionKey = requiredText(json, "selectionKey", error);
    if (!selectionKey) {
        return std::nullopt;
    }
    auto usageCount = requiredInteger(json, "usageCount", error);
    if (!usageCount || !optionalDate(json, "lastUsedAt", record.lastUsedAt, error)) {
        return std::nullopt;
    }
    record.selectionKey = std::move(*selectionKey);
    record.usageCount = *usageCount;
    return record;
}

bool TarvelloLauncherApplicationUsageRecord::operator==(
    const TarvelloLauncherApplicationUsageRecord& other) const {
    return usageCount == other.usageCount && lastUsedAt == other.lastUsedAt &&
           platform::isCanonicallyEquivalent(selectionKey, other.selectionKey);
}

} // namespace tarvello

std::size_t std::hash<tarvello::TarvelloLauncherApplicationUsageRecord>::operator()(
    const tarvello::TarvelloLauncherApplicationUsageRecord& record) const {
    using namespace tarvello::learningcoding;
    std::size_t seed = canonicalTextHash(record.selectionKey);
    combine(seed, std::hash<std::int64_t>{}(record.usageCount));
    combine(seed, record.lastUsedAt.has_value());
    if (record.lastUsedAt) {
        combine(seed, std::hash<double>{}(record.lastUsedAt->secondsSinceReferenceDate));
    }
    return seed;
}
