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

// The attribute names as keys, made once rather than at each lookup.
enum class Attribute {
    path,
    displayName,
    lastUsedDate,
    contentChangeDate,
    contentTypeTree,
    contentType
};

// Mutable for a record the caller owns, so that its texts can be moved out.
template <class T, class Record>
auto* valueOf(Record& record, Attribute attribute) {
    auto found =
        record.find(launcherMetadataQueryAttributes()[static_cast<std::size_t>(attribute)]);
    return found == record.end() ? nullptr : std::get_if<T>(&found->second.storage);
}

std::optional<platform::Date> dateOf(const PropertyDictionary& record, Attribute name) {
    const auto* date = valueOf<platform::Date>(record, name);
    return date ? std::optional(*date) : std::nullopt;
}

std::vector<PropertyDictionary> recordsOf(PropertyValue value) {
    auto* array = std::get_if<platform::PropertyArray>(&value.storage);
    if (array == nullptr) {
        return {};
    }
    std::vector<PropertyDictionary> records;
    records.reserve(array->size());
    for (auto& element : *array) {
        auto* record = std::get_if<PropertyDictionary>(&element.storage);
        if (record == nullptr) {
            return {};
        }
        records.push_back(std::move(*record));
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
    return attributes ? recordsOf(std::move(*attributes)) : std::vector<PropertyDictionary>{};
}

std::vector<LauncherFileSearch::RawCandidate>
launcherSpotlightCandidates(const std::string& query, const std::vector<std::string>& scopes,
                            bool sortByLastUse, std::size_t limit) {
    std::vector<LauncherFileSearch::RawCandidate> candidates;
    for (auto& record : runLauncherMetadataQuery(query, scopes, sortByLastUse, limit)) {
        auto* pathValue = valueOf<std::string>(record, Attribute::path);
        if (pathValue == nullptr) {
            continue;
        }
        auto path = std::move(*pathValue);
        if (path.starts_with(dataVolumePrefix)) {
            path.erase(0, dataVolumePrefix.size() - 1);
        }
        LauncherFileSearch::RawCandidate candidate;
        auto* name = valueOf<std::string>(record, Attribute::displayName);
        candidate.displayName = name ? std::move(*name) : platform::lastPathComponent(path);
        candidate.url = std::move(path);
        if (auto* tree = valueOf<platform::PropertyArray>(record, Attribute::contentTypeTree)) {
            bool allTexts = true;
            for (const auto& element : *tree) {
                allTexts = allTexts && element.is<std::string>();
            }
            for (auto& element : *tree) {
                if (allTexts) {
                    candidate.typeIdentifiers.insert(
                        std::move(*std::get_if<std::string>(&element.storage)));
                }
            }
        }
        if (auto* type = valueOf<std::string>(record, Attribute::contentType)) {
            candidate.typeIdentifiers.insert(std::move(*type));
        }
        candidate.lastUsedAt = dateOf(record, Attribute::lastUsedDate);
        candidate.modifiedAt = dateOf(record, Attribute::contentChangeDate);
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

} // namespace tarvello
