#pragma once

#include "platform/desktop/MetadataQuery.h"

#include <mutex>
#include <string>
#include <vector>

namespace tarvello::platform {

// A metadata index kept in the process: the test adds items, makes a step fail, and reads back
// every query created and how many ran. Safe on any thread.
class SimulatedMetadataIndex final : public MetadataIndex,
                                     public std::enable_shared_from_this<SimulatedMetadataIndex> {
public:
    enum class Failure { none, create, execute, attributesMissing, attributesMisshaped };

    struct Record {
        std::string query;
        std::vector<std::string> scope;
        std::optional<std::string> sortAttribute;
    };

    std::unique_ptr<MetadataQuery>
    createQuery(const std::string& query, const std::vector<std::string>& valueListAttributes,
                const std::optional<std::string>& sortAttribute) override;

    std::optional<std::vector<LiveMetadataResult>>
    gatherLiveResults(const std::string& query, const std::vector<std::string>& scopes) override;
    std::optional<double> liveGatheringTime() const override;

    // Live queries go on gathering this long after their results came; none: for ever.
    void setLiveGatheringTime(std::optional<double> seconds);
    // Live queries also find this many results that name no place.
    void setLocationlessLiveResultCount(int count);

    void addItem(MetadataItem item);
    void removeItem(const std::string& path);
    void setFailure(Failure failure);

    // Queries created, with the scope each was last given.
    std::vector<Record> queries() const;
    int executedCount() const;

private:
    class Query;
    friend class Query;

    mutable std::mutex mutex_;
    std::vector<MetadataItem> items_;
    Failure failure_ = Failure::none;
    std::vector<Record> queries_;
    int executed_ = 0;
    std::optional<double> liveGatheringTime_ = 0.0;
    int locationlessLiveResults_ = 0;
};

} // namespace tarvello::platform
