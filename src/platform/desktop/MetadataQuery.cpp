#include "platform/desktop/MetadataQuery.h"

#include "platform/desktop/MetadataPredicate.h"
#include "platform/fs/Paths.h"

#include <algorithm>
#include <stdexcept>

namespace tarvello::platform {

ServiceSlot<MetadataIndex>& MetadataIndex::serviceSlot() {
    static ServiceSlot<MetadataIndex> slot([]() -> std::shared_ptr<MetadataIndex> {
        throw std::logic_error("no metadata index is installed");
    });
    return slot;
}

MetadataIndex& MetadataIndex::current() {
    return serviceSlot().get();
}

namespace {

template <class T>
std::optional<T> valueIn(const PropertyDictionary& record, std::string_view name) {
    const auto found = record.find(std::string(name));
    const auto* value = found == record.end() ? nullptr : found->second.get<T>();
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<std::vector<std::string>> textsIn(const PropertyDictionary& record,
                                                std::string_view name) {
    const auto array = valueIn<PropertyArray>(record, name);
    if (!array) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const auto& element : *array) {
        const auto* text = element.get<std::string>();
        if (text == nullptr) {
            return std::nullopt;
        }
        texts.push_back(*text);
    }
    return texts;
}

std::optional<std::string> textOrNone(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

std::optional<std::vector<MetadataRecord>>
MetadataQuery::copyRecords(const std::vector<std::size_t>& items) const {
    namespace Names = MetadataAttributes;
    static const std::vector<std::string> names = {std::string(Names::path),
                                                   std::string(Names::displayName),
                                                   std::string(Names::lastUsedDate),
                                                   std::string(Names::contentChangeDate),
                                                   std::string(Names::contentTypeTree),
                                                   std::string(Names::contentType)};
    const auto value = copyAttributes(items, names);
    const auto* array = value ? value->get<PropertyArray>() : nullptr;
    if (array == nullptr) {
        return std::nullopt;
    }
    std::vector<MetadataRecord> records;
    records.reserve(array->size());
    for (const auto& element : *array) {
        const auto* record = element.get<PropertyDictionary>();
        if (record == nullptr) {
            return std::nullopt;
        }
        records.push_back({.path = valueIn<std::string>(*record, Names::path),
                           .displayName = valueIn<std::string>(*record, Names::displayName),
                           .lastUsedDate = valueIn<Date>(*record, Names::lastUsedDate),
                           .contentChangeDate = valueIn<Date>(*record, Names::contentChangeDate),
                           .contentTypeTree = textsIn(*record, Names::contentTypeTree),
                           .contentType = valueIn<std::string>(*record, Names::contentType)});
    }
    return records;
}

TableMetadataQuery::TableMetadataQuery(std::shared_ptr<const MetadataPredicate> predicate,
                                       std::optional<std::string> sortAttribute,
                                       TablesForScope tablesForScope)
    : predicate_(std::move(predicate)), sortAttribute_(std::move(sortAttribute)),
      tablesForScope_(std::move(tablesForScope)) {}

std::unique_ptr<TableMetadataQuery>
TableMetadataQuery::make(const std::string& query, std::optional<std::string> sortAttribute,
                         TablesForScope tablesForScope) {
    auto predicate = MetadataPredicate::parse(query);
    if (!predicate) {
        return nullptr;
    }
    return std::make_unique<TableMetadataQuery>(
        std::make_shared<const MetadataPredicate>(std::move(*predicate)), std::move(sortAttribute),
        std::move(tablesForScope));
}

void TableMetadataQuery::setSearchScope(const std::vector<std::string>& folders) {
    scope_.clear();
    for (const auto& folder : folders) {
        scope_.push_back(standardizedPath(folder));
    }
}

const MetadataItem& TableMetadataQuery::item(std::size_t handle) const {
    const auto next = std::upper_bound(tableStarts_.begin(), tableStarts_.end(), handle);
    const auto table = static_cast<std::size_t>(next - tableStarts_.begin()) - 1;
    return (*tables_[table])[handle - tableStarts_[table]];
}

bool TableMetadataQuery::execute() {
    auto tables = tablesForScope_(scope_);
    results_.clear();
    tables_.clear();
    tableStarts_.clear();
    if (!tables) {
        return false;
    }
    for (auto& table : *tables) {
        if (table && std::find(tables_.begin(), tables_.end(), table) == tables_.end()) {
            tableStarts_.push_back(
                tableStarts_.empty() ? 0 : tableStarts_.back() + tables_.back()->size());
            tables_.push_back(std::move(table));
        }
    }
    tableStarts_.push_back(tables_.empty() ? 0 : tableStarts_.back() + tables_.back()->size());
    auto pathLess = [](const MetadataItem& item, const std::string& path) {
        return item.path < path;
    };
    std::vector<bool> taken(tableStarts_.back(), false);
    for (std::size_t table = 0; table < tables_.size(); ++table) {
        const auto& items = *tables_[table];
        auto consider = [&](auto first, auto end) {
            for (auto item = first; item != end; ++item) {
                const auto handle =
                    tableStarts_[table] + static_cast<std::size_t>(item - items.begin());
                if (!taken[handle]) {
                    taken[handle] = predicate_->matches(*item);
                }
            }
        };
        // Items are in path order, so what a folder holds is the folder itself and then one run
        // of the paths that begin with the folder and "/": siblings such as "folder name" sort
        // before that run and "folder0" after it. No path is read to tell them apart, which
        // spares a cache miss per item of a large table.
        for (const auto& folder : scope_) {
            const auto inside = folder == "/" ? folder : folder + "/";
            auto first = std::lower_bound(items.begin(), items.end(), inside, pathLess);
            auto end = std::lower_bound(first, items.end(),
                                        folder == "/" ? std::string("0") : folder + "0", pathLess);
            if (folder != "/") {
                auto self = std::lower_bound(items.begin(), first, folder, pathLess);
                if (self != first && self->path == folder) {
                    consider(self, self + 1);
                }
            }
            consider(first, end);
        }
    }
    for (std::size_t handle = 0; handle < taken.size(); ++handle) {
        if (taken[handle]) {
            results_.push_back(handle);
        }
    }
    if (tables_.size() > 1) {
        std::stable_sort(results_.begin(), results_.end(),
                         [&](std::size_t a, std::size_t b) { return item(a).path < item(b).path; });
    }
    if (sortAttribute_) {
        // Items without the attribute sort first: oldest, for a date, so that the tail of the
        // results, which callers take as the newest, never holds an undated item before a dated
        // one.
        auto dateOf = [&](std::size_t handle) -> std::optional<Date> {
            auto value = item(handle).attribute(*sortAttribute_);
            const auto* date = value ? value->get<Date>() : nullptr;
            return date ? std::optional(*date) : std::nullopt;
        };
        std::stable_sort(results_.begin(), results_.end(), [&](std::size_t a, std::size_t b) {
            auto left = dateOf(a), right = dateOf(b);
            if (!left || !right) {
                return !left && right;
            }
            return left->secondsSinceReferenceDate < right->secondsSinceReferenceDate;
        });
    }
    return true;
}

std::optional<std::size_t> TableMetadataQuery::resultAtIndex(std::size_t index) const {
    if (index >= results_.size()) {
        return std::nullopt;
    }
    return results_[index];
}

std::optional<PropertyValue>
TableMetadataQuery::copyAttributes(const std::vector<std::size_t>& items,
                                   const std::vector<std::string>& attributes) const {
    if (tableStarts_.empty()) {
        return std::nullopt;
    }
    PropertyArray records;
    for (auto handle : items) {
        if (handle >= tableStarts_.back()) {
            continue;
        }
        PropertyDictionary record;
        const auto& found = item(handle);
        for (const auto& name : attributes) {
            if (auto value = found.attribute(name)) {
                record.emplace(name, std::move(*value));
            }
        }
        records.emplace_back(std::move(record));
    }
    return PropertyValue(std::move(records));
}

std::optional<std::vector<MetadataRecord>>
TableMetadataQuery::copyRecords(const std::vector<std::size_t>& items) const {
    if (tableStarts_.empty()) {
        return std::nullopt;
    }
    std::vector<MetadataRecord> records;
    records.reserve(items.size());
    for (auto handle : items) {
        if (handle >= tableStarts_.back()) {
            continue;
        }
        const auto& found = item(handle);
        records.push_back({.path = textOrNone(found.path),
                           .displayName = textOrNone(found.displayName),
                           .lastUsedDate = found.lastUsedDate,
                           .contentChangeDate = found.contentChangeDate,
                           .contentTypeTree = found.contentTypeTree.empty()
                                                  ? std::nullopt
                                                  : std::optional(found.contentTypeTree),
                           .contentType = textOrNone(found.contentType)});
    }
    return records;
}

} // namespace tarvello::platform
