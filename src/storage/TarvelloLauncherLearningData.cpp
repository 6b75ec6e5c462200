#include "storage/TarvelloLauncherLearningData.h"

#include "platform/text/CurrentLocale.h"
#include "platform/text/Normalization.h"
#include "platform/text/StringComparison.h"
#include "storage/LearningRecordCoding.h"

#include <algorithm>

namespace tarvello {

using namespace learningcoding;
using nlohmann::json;

namespace {

template <class Record>
json encodeList(const std::vector<Record>& records) {
    json list = json::array();
    for (const auto& record : records) {
        list.push_back(record.toJson());
    }
    return list;
}

template <class Record>
std::optional<std::vector<Record>> decodeList(const json& object, const char* key,
                                              std::string* error) {
    auto found = object.find(key);
    if (found == object.end()) {
        fail(error, std::string("missing key \"") + key + "\"");
        return std::nullopt;
    }
    if (!found->is_array()) {
        fail(error, std::string("\"") + key + "\" is not a list");
        return std::nullopt;
    }
    std::vector<Record> records;
    records.reserve(found->size());
    for (std::size_t index = 0; index < found->size(); ++index) {
        std::string reason;
        auto record = Record::fromJson((*found)[index], &reason);
        if (!record) {
            fail(error, std::string(key) + "[" + std::to_string(index) + "]: " + reason);
            return std::nullopt;
        }
        records.push_back(std::move(*record));
    }
    return records;
}

bool ordersBefore(std::string_view left, std::string_view right, const std::string& locale) {
    return platform::localizedStandardCompare(left, right, locale) < 0;
}

} // namespace

json TarvelloLauncherLearningData::toJson() const {
    return {{"applicationUsage", encodeList(applicationUsage)},
            {"menuCommandUsage", encodeList(menuCommandUsage)}};
}

std::optional<TarvelloLauncherLearningData>
TarvelloLauncherLearningData::fromJson(const json& json, std::string* error) {
    if (!requireObject(json, error)) {
        return std::nullopt;
    }
    auto applications =
        decodeList<TarvelloLauncherApplicationUsageRecord>(json, "applicationUsage", error);
    if (!applications) {
        return std::nullopt;
    }
    auto commands =
        decodeList<TarvelloLauncherMenuCommandUsageRecord>(json, "menuCommandUsage", error);
    if (!commands) {
        return std::nullopt;
    }
    return TarvelloLauncherLearningData{std::move(*applications), std::move(*commands)};
}

void TarvelloLauncherLearningData::sortForExport() {
    sortForExport(platform::currentLocaleIdentifier());
}

void TarvelloLauncherLearningData::sortForExport(const std::string& locale) {
    std::stable_sort(applicationUsage.begin(), applicationUsage.end(),
                     [&](const auto& left, const auto& right) {
                         return ordersBefore(left.selectionKey, right.selectionKey, locale);
                     });

    // Command keys decide only between records of the very same application key; keys that
    // differ merely in letter case compare the same and keep their order.
    struct Entry {
        std::string application;
        TarvelloLauncherMenuCommandUsageRecord record;
    };
    std::vector<Entry> entries;
    entries.reserve(menuCommandUsage.size());
    for (auto& record : menuCommandUsage) {
        entries.push_back(
            {platform::normalizedNFC(record.applicationSelectionKey), std::move(record)});
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& left, const Entry& right) {
        if (left.application == right.application) {
            return ordersBefore(left.record.commandKey, right.record.commandKey, locale);
        }
        return ordersBefore(left.record.applicationSelectionKey,
                            right.record.applicationSelectionKey, locale);
    });
    menuCommandUsage.clear();
    for (auto& entry : entries) {
        menuCommandUsage.push_back(std::move(entry.record));
    }
}

} // namespace tarvello

std::size_t std::hash<tarvello::TarvelloLauncherLearningData>::operator()(
    const tarvello::TarvelloLauncherLearningData& data) const {
    using tarvello::learningcoding::combine;
    std::size_t seed = data.applicationUsage.size();
    for (const auto& record : data.applicationUsage) {
        combine(seed, std::hash<tarvello::TarvelloLauncherApplicationUsageRecord>{}(record));
    }
    combine(seed, data.menuCommandUsage.size());
    for (const auto& record : data.menuCommandUsage) {
        combine(seed, std::hash<tarvello::TarvelloLauncherMenuCommandUsageRecord>{}(record));
    }
    return seed;
}
