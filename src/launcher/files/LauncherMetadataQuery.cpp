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

// An executed query and the handles of the results it takes; none when nothing is taken.
struct ExecutedQuery {
    std::unique_ptr<platform::MetadataQuery> query;
    std::vector<std::size_t> items;
};

std::optional<ExecutedQuery> executedQuery(const std::string& query,
                                           const std::vector<std::string>& scopes,
                                           bool sortByLastUse, std::size_t limit) {
    if (scopes.empty()) {
        return std::nullopt;
    }
    auto sort = sortByLastUse ? std::optional(std::string(Names::lastUsedDate)) : std::nullopt;
    auto metadataQuery = platform::MetadataIndex::current().createQuery(
        query, launcherMetadataQueryAttributes(), sort);
    if (!metadataQuery) {
        return std::nullopt;
    }
    metadataQuery->setSearchScope(scopes);
    if (!metadataQuery->execute()) {
        platform::Log::system("Launcher metadata query failed for " + query);
        return std::nullopt;
    }
    const auto count = metadataQuery->resultCount();
    const auto taken = std::min(limit, count);
    if (taken == 0) {
        return std::nullopt;
    }
    const auto first = sortByLastUse ? count - taken : 0;
    std::vector<std::size_t> items;
    items.reserve(taken);
    for (auto index = first; index < first + taken; ++index) {
        if (auto item = metadataQuery->resultAtIndex(index)) {
            items.push_back(*item);
        }
    }
    return ExecutedQuery{std::move(metadataQuery), std::move(items)};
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
    auto run = executedQuery(query, scopes, sortByLastUse, limit);
    if (!run) {
        return {};
    }
    auto attributes = run->query->copyAttributes(run->items, launcherMetadataQueryAttributes());
    return attributes ? recordsOf(std::move(*attributes)) : std::vector<PropertyDictionary>{};
}

std::vector<LauncherFileSearch::RawCandidate>
launcherSpotlightCandidates(const std::string& query, const std::vector<std::string>& scopes,
                            bool sortByLastUse, std::size_t limit) {
    auto run = executedQuery(query, scopes, sortByLastUse, limit);
    auto records = run ? run->query->copyRecords(run->items) : std::nullopt;
    if (!records) {
        return {};
    }
    std::vector<LauncherFileSearch::RawCandidate> candidates;
    candidates.reserve(records->size());
    for (auto& record : *records) {
        if (!record.path) {
            continue;
        }
        auto path = std::move(*record.path);
        if (path.starts_with(dataVolumePrefix)) {
            path.erase(0, dataVolumePrefix.size() - 1);
        }
        LauncherFileSearch::RawCandidate candidate;
        candidate.displayName =
            record.displayName ? std::move(*record.displayName) : platform::lastPathComponent(path);
        candidate.url = std::move(path);
        if (record.contentTypeTree) {
            candidate.typeIdentifiers.insert(
                std::make_move_iterator(record.contentTypeTree->begin()),
                std::make_move_iterator(record.contentTypeTree->end()));
        }
        if (record.contentType) {
            candidate.typeIdentifiers.insert(std::move(*record.contentType));
        }
        candidate.lastUsedAt = record.lastUsedDate;
        candidate.modifiedAt = record.contentChangeDate;
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

} // namespace tarvello
