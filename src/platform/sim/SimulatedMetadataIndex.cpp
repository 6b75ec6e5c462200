#include "platform/sim/SimulatedMetadataIndex.h"

#include <algorithm>

namespace tarvello::platform {

class SimulatedMetadataIndex::Query final : public MetadataQuery {
public:
    Query(std::shared_ptr<SimulatedMetadataIndex> index, std::size_t record,
          std::unique_ptr<TableMetadataQuery> table)
        : index_(std::move(index)), record_(record), table_(std::move(table)) {}

    void setSearchScope(const std::vector<std::string>& folders) override {
        {
            std::lock_guard lock(index_->mutex_);
            index_->queries_[record_].scope = folders;
        }
        if (table_) {
            table_->setSearchScope(folders);
        }
    }
    bool execute() override {
        {
            std::lock_guard lock(index_->mutex_);
            ++index_->executed_;
            if (index_->failure_ == Failure::execute) {
                return false;
            }
        }
        return table_->execute();
    }
    std::size_t resultCount() const override { return table_->resultCount(); }
    std::optional<std::size_t> resultAtIndex(std::size_t index) const override {
        return table_->resultAtIndex(index);
    }
    // Without a table (an unparsable query) only a failing run is ever asked of it.
    std::optional<PropertyValue>
    copyAttributes(const std::vector<std::size_t>& items,
                   const std::vector<std::string>& attributes) const override {
        Failure failure;
        {
            std::lock_guard lock(index_->mutex_);
            failure = index_->failure_;
        }
        if (failure == Failure::attributesMissing) {
            return std::nullopt;
        }
        if (failure == Failure::attributesMisshaped) {
            return PropertyValue(PropertyArray{PropertyValue("not a record")});
        }
        return table_->copyAttributes(items, attributes);
    }
    // A set failure shows through the dictionaries, as it would in an index without records.
    std::optional<std::vector<MetadataRecord>>
    copyRecords(const std::vector<std::size_t>& items) const override {
        bool failing = false;
        {
            std::lock_guard lock(index_->mutex_);
            failing = index_->failure_ != Failure::none;
        }
        return failing ? MetadataQuery::copyRecords(items) : table_->copyRecords(items);
    }

private:
    std::shared_ptr<SimulatedMetadataIndex> index_;
    std::size_t record_;
    std::unique_ptr<TableMetadataQuery> table_;
};

std::unique_ptr<MetadataQuery>
SimulatedMetadataIndex::createQuery(const std::string& query, const std::vector<std::string>&,
                                    const std::optional<std::string>& sortAttribute) {
    std::size_t record = 0;
    Failure failure = Failure::none;
    {
        std::lock_guard lock(mutex_);
        failure = failure_;
        if (failure_ == Failure::create) {
            return nullptr;
        }
        record = queries_.size();
        queries_.push_back({query, {}, sortAttribute});
    }
    auto self = shared_from_this();
    auto table = TableMetadataQuery::make(
        query, sortAttribute, [self](const auto&) -> std::optional<TableMetadataQuery::Tables> {
            std::lock_guard lock(self->mutex_);
            return TableMetadataQuery::Tables{
                std::make_shared<const std::vector<MetadataItem>>(self->items_)};
        });
    // A query that fails to run is taken whatever its text, so a test can fail any query there.
    if (!table && failure != Failure::execute) {
        return nullptr;
    }
    return std::make_unique<Query>(std::move(self), record, std::move(table));
}

std::optional<std::vector<LiveMetadataResult>>
SimulatedMetadataIndex::gatherLiveResults(const std::string& query,
                                          const std::vector<std::string>& scopes) {
    auto results = MetadataIndex::gatherLiveResults(query, scopes);
    std::lock_guard lock(mutex_);
    if (results) {
        results->resize(results->size() + static_cast<std::size_t>(locationlessLiveResults_));
    }
    return results;
}

std::optional<double> SimulatedMetadataIndex::liveGatheringTime() const {
    std::lock_guard lock(mutex_);
    return liveGatheringTime_;
}

void SimulatedMetadataIndex::setLiveGatheringTime(std::optional<double> seconds) {
    std::lock_guard lock(mutex_);
    liveGatheringTime_ = seconds;
}

void SimulatedMetadataIndex::setLocationlessLiveResultCount(int count) {
    std::lock_guard lock(mutex_);
    locationlessLiveResults_ = count;
}

void SimulatedMetadataIndex::addItem(MetadataItem item) {
    std::lock_guard lock(mutex_);
    auto made = MetadataItem::make(std::move(item));
    auto position = std::upper_bound(
        items_.begin(), items_.end(), made.path,
        [](const std::string& path, const MetadataItem& other) { return path < other.path; });
    items_.insert(position, std::move(made));
}

void SimulatedMetadataIndex::removeItem(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::erase_if(items_, [&](const MetadataItem& item) { return item.path == path; });
}

void SimulatedMetadataIndex::setFailure(Failure failure) {
    std::lock_guard lock(mutex_);
    failure_ = failure;
}

std::vector<SimulatedMetadataIndex::Record> SimulatedMetadataIndex::queries() const {
    std::lock_guard lock(mutex_);
    return queries_;
}

int SimulatedMetadataIndex::executedCount() const {
    std::lock_guard lock(mutex_);
    return executed_;
}

} // namespace tarvello::platform
