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

TableMetadataQuery::TableMetadataQuery(
    std::shared_ptr<const MetadataPredicate> predicate, std::optional<std::string> sortAttribute,
    std::function<Items(const std::vector<std::string>&)> itemsForScope)
    : predicate_(std::move(predicate)), sortAttribute_(std::move(sortAttribute)),
      itemsForScope_(std::move(itemsForScope)) {}

std::unique_ptr<TableMetadataQuery>
TableMetadataQuery::make(const std::string& query, std::optional<std::string> sortAttribute,
                         std::function<Items(const std::vector<std::string>&)> itemsForScope) {
    auto predicate = MetadataPredicate::parse(query);
    if (!predicate) {
        return nullptr;
    }
    return std::make_unique<TableMetadataQuery>(
        std::make_shared<const MetadataPredicate>(std::move(*predicate)), std::move(sortAttribute),
        std::move(itemsForScope));
}

void TableMetadataQuery::setSearchScope(const std::vector<std::string>& folders) {
    scope_.clear();
    for (const auto& folder : folders) {
        scope_.push_back(standardizedPath(folder));
    }
}

bool TableMetadataQuery::execute() {
    items_ = itemsForScope_(scope_);
    results_.clear();
    if (!items_) {
        return false;
    }
    // Items are in path order, so the items of a folder are one run: the folder itself, then
    // every path that begins with the folder and "/".
    const auto& items = *items_;
    auto pathLess = [](const MetadataItem& item, const std::string& path) {
        return item.path < path;
    };
    std::vector<bool> taken(items.size(), false);
    for (const auto& folder : scope_) {
        auto first = std::lower_bound(items.begin(), items.end(), folder, pathLess);
        auto end = std::lower_bound(first, items.end(),
                                    folder == "/" ? std::string("0") : folder + "0", pathLess);
        // Every path in the run begins with the folder: only the character after it tells a
        // path inside from a sibling such as "folder name".
        const auto length = folder == "/" ? 0 : folder.size();
        for (auto item = first; item != end; ++item) {
            const auto index = static_cast<std::size_t>(item - items.begin());
            const bool isInside = item->path.size() == folder.size() || item->path[length] == '/';
            if (!taken[index] && isInside) {
                taken[index] = predicate_->matches(*item);
            }
        }
    }
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (taken[index]) {
            results_.push_back(index);
        }
    }
    if (sortAttribute_) {
        // Items without the attribute sort first: oldest, for a date, so that the tail of the
        // results, which callers take as the newest, never holds an undated item before a dated
        // one.
        auto dateOf = [&](std::size_t index) -> std::optional<Date> {
            auto value = (*items_)[index].attribute(*sortAttribute_);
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
    if (!items_) {
        return std::nullopt;
    }
    PropertyArray records;
    for (auto handle : items) {
        if (handle >= items_->size()) {
            continue;
        }
        PropertyDictionary record;
        for (const auto& name : attributes) {
            if (auto value = (*items_)[handle].attribute(name)) {
                record.emplace(name, std::move(*value));
            }
        }
        records.emplace_back(std::move(record));
    }
    return PropertyValue(std::move(records));
}

} // namespace tarvello::platform
