#include "platform/core/DispatchQueue.h"
#include "platform/desktop/MetadataQuery.h"

#include <cstdint>
#include <mutex>
#include <utility>

namespace tarvello::platform {

std::optional<std::vector<LiveMetadataResult>>
MetadataIndex::gatherLiveResults(const std::string& query, const std::vector<std::string>& scopes) {
    const std::string pathAttribute(MetadataAttributes::path);
    auto created = createQuery(query, {}, std::nullopt);
    if (!created) {
        return std::nullopt;
    }
    created->setSearchScope(scopes);
    if (!created->execute()) {
        return std::nullopt;
    }
    std::vector<std::size_t> items;
    for (std::size_t index = 0; index < created->resultCount(); ++index) {
        if (auto item = created->resultAtIndex(index)) {
            items.push_back(*item);
        }
    }
    auto records = created->copyAttributes(items, {pathAttribute});
    const auto* array = records ? records->get<PropertyArray>() : nullptr;
    if (!array) {
        return std::nullopt;
    }
    std::vector<LiveMetadataResult> results;
    for (const auto& record : *array) {
        LiveMetadataResult result;
        const auto* dictionary = record.get<PropertyDictionary>();
        if (auto found =
                dictionary ? dictionary->find(pathAttribute) : PropertyDictionary::const_iterator{};
            dictionary && found != dictionary->end()) {
            if (const auto* path = found->second.get<std::string>(); path && !path->empty()) {
                result.path = *path;
            }
        }
        results.push_back(std::move(result));
    }
    return results;
}

namespace {

// One run gathers on a background queue and hands its results to the main queue; a run that a
// later start or a stop superseded is dropped there.
class GatheringMetadataQuery final : public LiveMetadataQuery {
public:
    explicit GatheringMetadataQuery(std::shared_ptr<MetadataIndex> index)
        : index_(std::move(index)), state_(std::make_shared<State>()) {}
    ~GatheringMetadataQuery() override { stop(); }

    void setNotificationBatchingInterval(double seconds) override { batchingInterval_ = seconds; }
    void setPredicate(const std::string& query) override { predicate_ = query; }
    void setSearchScopes(const std::vector<std::string>& folders) override { scopes_ = folders; }

    bool start(std::function<void()> didFinishGathering) override {
        if (predicate_.empty()) {
            return false;
        }
        stop();
        auto& state = *state_;
        const auto run = ++state.run;
        state.isStarted = true;
        state.isGathering = true;
        state.areUpdatesDisabled = false;
        state.results.clear();
        state.didFinishGathering = std::move(didFinishGathering);
        // Results reach the main queue no sooner than one batching interval after the start.
        queue().async([weak = std::weak_ptr<State>(state_), index = index_, run,
                       predicate = predicate_, scopes = scopes_, batching = batchingInterval_] {
            auto results = index->gatherLiveResults(predicate, scopes);
            auto gatheringTime = index->liveGatheringTime();
            MainQueue::asyncAfter(
                batching, [weak, run, results = std::move(results), gatheringTime]() mutable {
                    if (auto state = weak.lock()) {
                        deliver(state, run, std::move(results), gatheringTime);
                    }
                });
        });
        return true;
    }

    bool isStarted() const override { return state_->isStarted; }
    bool isGathering() const override { return state_->isGathering; }
    void disableUpdates() override { state_->areUpdatesDisabled = true; }

    void stop() override {
        auto& state = *state_;
        ++state.run;
        state.isStarted = false;
        state.isGathering = false;
        state.didFinishGathering = nullptr;
    }

    std::size_t resultCount() const override { return state_->results.size(); }
    LiveMetadataResult resultAt(std::size_t index) const override {
        return index < state_->results.size() ? state_->results[index] : LiveMetadataResult{};
    }

private:
    struct State {
        std::uint64_t run = 0;
        bool isStarted = false;
        bool isGathering = false;
        bool areUpdatesDisabled = false;
        std::vector<LiveMetadataResult> results;
        std::function<void()> didFinishGathering;
    };

    static const DispatchQueue& queue() {
        static const DispatchQueue gathering("co.morvane.Tarvello.metadata-live-query",
                                             DispatchQueue::Kind::concurrent,
                                             QualityOfService::userInitiated);
        return gathering;
    }

    static void deliver(const std::shared_ptr<State>& state, std::uint64_t run,
                        std::optional<std::vector<LiveMetadataResult>> results,
                        std::optional<double> gatheringTime) {
        if (state->run != run) {
            return;
        }
        if (!results) {
            state->isGathering = false; // nothing gathers, so nothing is announced
            return;
        }
        if (!state->areUpdatesDisabled) {
            state->results = std::move(*results);
        }
        if (!gatheringTime) {
            return; // gathers for ever
        }
        MainQueue::asyncAfter(*gatheringTime, [weak = std::weak_ptr<State>(state), run] {
            auto state = weak.lock();
            if (!state || state->run != run || !state->isGathering) {
                return;
            }
            state->isGathering = false;
            if (auto done = std::exchange(state->didFinishGathering, nullptr)) {
                done();
            }
        });
    }

    std::shared_ptr<MetadataIndex> index_;
    std::shared_ptr<State> state_;
    std::string predicate_;
    std::vector<std::string> scopes_;
    double batchingInterval_ = 0;
};

} // namespace

std::unique_ptr<LiveMetadataQuery> makeLiveMetadataQuery(std::shared_ptr<MetadataIndex> index) {
    return std::make_unique<GatheringMetadataQuery>(std::move(index));
}

} // namespace tarvello::platform
