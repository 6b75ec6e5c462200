#include "launcher/files/LauncherMetadataQuery.h"

#include "platform/core/Log.h"
#include "platform/desktop/MetadataQuery.h"
#include "platform/fs/Paths.h"

namespace tarvello {

namespace {

namespace Names = platform::MetadataAttributes;
using platform::PropertyDictionary;
using platform::PropertyValue;

constexpr std::string_view dataVolumePrefix = "/System/Volumes/Data/";

template <class T>
const T* valueOf(const PropertyDictionary& record, std::string_view name) {
    auto found = record.find(std::string(name));
    return found == record.end() ? nullptr : found->second.get<T>();
}

std::optional<platform::Date> dateOf(const PropertyDictionary& record, std::string_view name) {
    const auto* date = valueOf<platform::Date>(record, name);
    return date ? std::optional(*date) : std::nullopt;
}

std::vector<PropertyDictionary> recordsOf(const PropertyValue& value) {
    const auto* array = value.get<platform::PropertyArray>();
    if (array == nullptr) {
        return {};
    }
    std::vector<PropertyDictionary> records;
    for (const auto& element : *array) {
        const auto* record = element.get<PropertyDictionary>();
        if (record == nullptr) {
            return {};
        }
        records.push_back(*record);
    }
    return records;
}

} // namespace

const std::vector<std::string>& launcherMetadataQueryAttributes() {
    static const std::vector<std::string> attributes = {
        std::string(Names::path),
        std::string(Names::displayName),
        std::string(Names::lastUsedDate),
        std::string(Names::contentChangeDate),
        std::string(Names::contentTypeTree),
        std::string(Names::contentType),
    };
    return attributes;
}

std::vector<PropertyDictionary> runLauncherMetadataQuery(const std::string& query,
                                                         const std::vector<std::string>& scopes,
                                                         bool sortByLastUse, std::size_t limit) {
    if (scopes.empty()) {
        return {};
    }
    auto sort = sortByLastUse ? std::optional(std::string(Names::lastUsedDate)) : std::nullopt;
    auto metadataQuery = platform::MetadataIndex::current().createQuery(
        query, launcherMetadataQueryAttributes(), sort);
    if (!metadataQuery) {
        return {};
    }
    metadataQuery->setSearchScope(scopes);
    if (!metadataQuery->execute()) {
        platform::Log::system("Launcher metadata query failed for " + query);
        return {};
    }
    const auto count = metadataQuery->resultCount();
    const auto taken = std::min(limit, count);
    if (taken == 0) {
        return {};
    }
    const auto first = sortByLastUse ? count - taken : 0;
    std::vector<std::size_t> items;
    for (auto index = first; index < first + taken; ++index) {
        if (auto item = metadataQuery->resultAtIndex(index)) {
            items.push_back(*item);
        }
    }
    auto attributes = metadataQuery->copyAttributes(items, launcherMetadataQueryAttributes());
    return attributes ? recordsOf(*attributes) : std::vector<PropertyDictionary>{};
}

std::vector<LauncherFileSearch::RawCandidate>
launcherSpotlightCandidates(const std::string& query, const std::vector<std::string>& scopes,
                            bool sortByLastUse, std::size_t limit) {
    std::vector<LauncherFileSearch::RawCandidate> candidates;
    for (const auto& record : runLauncherMetadataQuery(query, scopes, sortByLastUse, limit)) {
        const auto* pathValue = valueOf<std::string>(record, Names::path);
        if (pathValue == nullptr) {
            continue;
        }
        auto path = *pathValue;
        if (path.starts_with(dataVolumePrefix)) {
            path.erase(0, dataVolumePrefix.size() - 1);
        }
        LauncherFileSearch::RawCandidate candidate;
        const auto* name = valueOf<std::string>(record, Names::displayName);
        candidate.displayName = name ? *name : platform::lastPathComponent(path);
        candidate.url = std::move(path);
        if (const auto* tree = valueOf<platform::PropertyArray>(record, Names::contentTypeTree)) {
            bool allTexts = true;
            for (const auto& element : *tree) {
                allTexts = allTexts && element.is<std::string>();
            }
            for (const auto& element : *tree) {
                if (allTexts) {
                    candidate.typeIdentifiers.insert(*element.get<std::string>());
                }
            }
        }
        if (const auto* type = valueOf<std::string>(record, Names::contentType)) {
            candidate.typeIdentifiers.insert(*type);
        }
        candidate.lastUsedAt = dateOf(record, Names::lastUsedDate);
        candidate.modifiedAt = dateOf(record, Names::contentChangeDate);
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

} // namespace tarvello
