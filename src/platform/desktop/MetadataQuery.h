#pragma once

#include "platform/core/ServiceSlot.h"
#include "platform/desktop/MetadataItem.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello::platform {

class MetadataPredicate;

// Where a live query's result lies; the index may know either, both or neither.
struct LiveMetadataResult {
    std::optional<std::string> url{};
    std::optional<std::string> path{};

    bool operator==(const LiveMetadataResult&) const = default;
};

// A query that gathers in the background and keeps its results, reused run after run. Every
// call on the main thread; `didFinishGathering` runs on the main queue when the first gathering
// of a run has ended, never after `stop`.
class LiveMetadataQuery {
public:
    virtual ~LiveMetadataQuery() = default;

    virtual void setNotificationBatchingInterval(double seconds) = 0;
    virtual void setPredicate(const std::string& query) = 0;
    virtual void setSearchScopes(const std::vector<std::string>& folders) = 0;
    // False when a run cannot begin (no predicate); a run whose query the index cannot run
    // stops gathering with no result and no notification.
    virtual bool start(std::function<void()> didFinishGathering) = 0;
    virtual bool isStarted() const = 0;
    virtual bool isGathering() const = 0;
    // Freezes the results: nothing gathered later changes them.
    virtual void disableUpdates() = 0;
    virtual void stop() = 0;
    virtual std::size_t resultCount() const = 0;
    virtual LiveMetadataResult resultAt(std::size_t index) const = 0;
};

// The attributes a file search reads of each result, typed: what `copyAttributes` gives for
// these names, without a dictionary keyed by name per result. A value of another type is none.
struct MetadataRecord {
    std::optional<std::string> path{};
    std::optional<std::string> displayName{};
    std::optional<Date> lastUsedDate{};
    std::optional<Date> contentChangeDate{};
    std::optional<std::vector<std::string>> contentTypeTree{};
    std::optional<std::string> contentType{};

    bool operator==(const MetadataRecord&) const = default;
};

// One synchronous query of the metadata index, used from one thread.
class MetadataQuery {
public:
    virtual ~MetadataQuery() = default;

    virtual void setSearchScope(const std::vector<std::string>& folders) = 0;
    // Gathers every result before it returns; false when the index cannot run the query.
    virtual bool execute() = 0;
    virtual std::size_t resultCount() const = 0;
    // The result's item handle; none for an index without one.
    virtual std::optional<std::size_t> resultAtIndex(std::size_t index) const = 0;
    // The attributes of the items, one dictionary per item, in a property-list array; none, or
    // another shape, when the read fails.
    virtual std::optional<PropertyValue>
    copyAttributes(const std::vector<std::size_t>& items,
                   const std::vector<std::string>& attributes) const = 0;
    // The same items' records; none when the read fails. By default read through
    // `copyAttributes`.
    virtual std::optional<std::vector<MetadataRecord>>
    copyRecords(const std::vector<std::size_t>& items) const;
};

// The index the Launcher's file search reads. Safe on any thread. Nothing is installed by
// default: the program installs the Linux one (a walk of the real folders), tests the simulated.
class MetadataIndex {
public:
    virtual ~MetadataIndex() = default;

    // None when the query text cannot be parsed. Results sort ascending by `sortAttribute` when
    // one is given (items without it first), else they come in path order.
    virtual std::unique_ptr<MetadataQuery>
    createQuery(const std::string& query, const std::vector<std::string>& valueListAttributes,
                const std::optional<std::string>& sortAttribute) = 0;

    // A live query's gathering, on a background queue: the results in path order; none when
    // the query cannot run. By default one run of `createQuery`.
    virtual std::optional<std::vector<LiveMetadataResult>>
    gatherLiveResults(const std::string& query, const std::vector<std::string>& scopes);
    // Seconds a live query goes on gathering after its results came; none: it never ends. A
    // walked table has nothing more to come.
    virtual std::optional<double> liveGatheringTime() const { return 0.0; }

    static MetadataIndex& current();
    static ServiceSlot<MetadataIndex>& serviceSlot();
};

// A live query over `index`. It holds the index for as long as it lives.
std::unique_ptr<LiveMetadataQuery> makeLiveMetadataQuery(std::shared_ptr<MetadataIndex> index);

// A query over fixed tables of items: what the simulated and the Linux index share. Each table
// holds its items in path order, and no path is in two tables; a scope keeps the items equal to
// or inside one of its folders. Results come in path order across the tables.
class TableMetadataQuery : public MetadataQuery {
public:
    using Table = std::shared_ptr<const std::vector<MetadataItem>>;
    using Tables = std::vector<Table>;
    using TablesForScope = std::function<std::optional<Tables>(const std::vector<std::string>&)>;

    // None when the query text cannot be parsed.
    static std::unique_ptr<TableMetadataQuery> make(const std::string& query,
                                                    std::optional<std::string> sortAttribute,
                                                    TablesForScope tablesForScope);

    void setSearchScope(const std::vector<std::string>& folders) override;
    bool execute() override;
    std::size_t resultCount() const override { return results_.size(); }
    std::optional<std::size_t> resultAtIndex(std::size_t index) const override;
    std::optional<PropertyValue>
    copyAttributes(const std::vector<std::size_t>& items,
                   const std::vector<std::string>& attributes) const override;
    std::optional<std::vector<MetadataRecord>>
    copyRecords(const std::vector<std::size_t>& items) const override;

    TableMetadataQuery(std::shared_ptr<const MetadataPredicate> predicate,
                       std::optional<std::string> sortAttribute, TablesForScope tablesForScope);

private:
    // The item a result handle names: handles count through the tables in order.
    const MetadataItem& item(std::size_t handle) const;

    std::shared_ptr<const MetadataPredicate> predicate_;
    std::optional<std::string> sortAttribute_;
    TablesForScope tablesForScope_;
    std::vector<std::string> scope_;
    Tables tables_;
    std::vector<std::size_t> tableStarts_; // the first handle of each table, then the total
    std::vector<std::size_t> results_;     // handles
};

} // namespace tarvello::platform
