#pragma once

#include "keyboard/ElementSearchItem.h"
#include "keyboard/layers/HintElement.h"
#include "platform/core/ServiceSlot.h"
#include "platform/desktop/RunningApplication.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// Search by label: the frontmost application's hint elements, each titled by its own text or
// its descendants', handed to the element search field; choosing one presses, focuses or
// clicks it. Main thread; the scan, the labels and the press run on the ax-query queue.
class SearchByLabelController final : public std::enable_shared_from_this<SearchByLabelController> {
public:
    struct CollectedItem {
        HintElement element;
        std::optional<std::string> label;
    };

    static constexpr double labelSearchBudget = 0.35;

    static SearchByLabelController& shared() { return serviceSlot().get(); }
    static platform::ServiceSlot<SearchByLabelController>& serviceSlot();

    void activate();
    void deactivate(bool reactivateOrigin);
    void selectItem(const CollectedItem& item);

    bool isActive() const { return isActive_; }
    std::uint64_t activationGeneration() const { return activationGeneration_; }

    // The result list entry for a collected element.
    static ElementSearchItem makeItem(const CollectedItem& item,
                                      std::weak_ptr<SearchByLabelController> controller);
    // Blocking (ax-query queue): labels for the scanned elements, descendants searched only
    // within the budget.
    static std::vector<CollectedItem> collectLabels(std::vector<HintElement> elements);

private:
    void deliver(std::uint64_t generation, int processIdentifier, std::vector<CollectedItem> items);

    platform::RunningApplicationPtr originApplication_;
    bool isActive_ = false;
    std::uint64_t activationGeneration_ = 0;
};

} // namespace tarvello
