#include "keyboard/layers/SearchByLabelController.h"

#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/ElementSearchText.h"
#include "keyboard/layers/HintElementActions.h"
#include "keyboard/layers/HintElementScan.h"
#include "keyboard/layers/HintLabels.h"
#include "platform/core/Clock.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/WindowQuery.h"

namespace tarvello {

namespace {

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

} // namespace

platform::ServiceSlot<SearchByLabelController>& SearchByLabelController::serviceSlot() {
    static platform::ServiceSlot<SearchByLabelController> slot(
        [] { return std::make_shared<SearchByLabelController>(); });
    return slot;
}

void SearchByLabelController::activate() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (isActive_ || !TarvelloSettings::isHintModeEnabled() ||
        !platform::Accessibility::current().isProcessTrusted()) {
        return;
    }
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (!frontmost || TarvelloSettings::isHintModeExcluded(*frontmost) ||
        frontmost->processIdentifier() == platform::ProcessInfo::current().processIdentifier()) {
        return;
    }
    auto primaryHeight = primaryScreenHeight();
    if (!primaryHeight) {
        return;
    }
    originApplication_ = frontmost;
    isActive_ = true;
    const auto generation = ++activationGeneration_;
    const int process = frontmost->processIdentifier();
    performWindowQuery(makeAXQueryQueue(), [self = shared_from_this(), process, generation,
                                            height = *primaryHeight,
                                            screens = screensFrameAX(*primaryHeight)] {
        auto items = collectLabels(
            scanApplicationElements(process, HintDisplayRange::standard, height, screens));
        platform::MainQueue::async([self, generation, process, items = std::move(items)]() mutable {
            self->deliver(generation, process, std::move(items));
        });
    });
}

std::vector<SearchByLabelController::CollectedItem>
SearchByLabelController::collectLabels(std::vector<HintElement> elements) {
    auto& clock = platform::Clock::current();
    const double deadline = clock.uptime() + labelSearchBudget;
    std::vector<CollectedItem> items;
    for (auto& element : elements) {
        auto label = elementLabelText(element.element);
        if (!label && clock.uptime() < deadline) {
            int visited = 0;
            label = descendantLabelText(element.element, 0, visited);
        }
        items.push_back({std::move(element), std::move(label)});
    }
    return items;
}

void SearchByLabelController::deliver(std::uint64_t generation, int processIdentifier,
                                      std::vector<CollectedItem> items) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_ || generation != activationGeneration_ || !originApplication_ ||
        originApplication_->isTerminated() ||
        originApplication_->processIdentifier() != processIdentifier) {
        return;
    }
    auto frontmost = platform::Workspace::current().frontmostApplication();
    if (!frontmost || frontmost->processIdentifier() != processIdentifier) {
        deactivate(false);
        return;
    }
    if (items.empty()) {
        deactivate(true);
        return;
    }
    std::vector<ElementSearchItem> results;
    for (const auto& item : items) {
        results.push_back(makeItem(item, weak_from_this()));
    }
    std::weak_ptr<SearchByLabelController> weak = weak_from_this();
    services().workspace->presentElementSearch(
        std::move(results),
        [weak](bool reactivateOrigin) {
            if (auto controller = weak.lock()) {
                controller->deactivate(reactivateOrigin);
            }
        },
        [weak](const ElementSearchItem* selected) {
            if (weak.lock()) {
                services().elementSearchPositionIndicator->show(selected ? selected->targetFrame
                                                                         : std::nullopt);
            }
        });
}

ElementSearchItem
SearchByLabelController::makeItem(const CollectedItem& item,
                                  std::weak_ptr<SearchByLabelController> controller) {
    const auto word = elementRoleWord(item.element.role);
    ElementSearchItem result;
    result.title = item.label.value_or(word);
    result.subtitle = item.label ? word : "";
    result.role = item.element.role;
    result.metadata = elementSearchMetadata(item.element, item.label.has_value());
    result.targetFrame = item.element.frameCocoa;
    result.activate = [controller, item] {
        if (auto strong = controller.lock()) {
            strong->selectItem(item);
        }
    };
    return result;
}

void SearchByLabelController::deactivate(bool reactivateOrigin) {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isActive_) {
        return;
    }
    isActive_ = false;
    ++activationGeneration_;
    services().elementSearchPositionIndicator->hide();
    services().workspace->endElementSearchRouting();
    if (reactivateOrigin && originApplication_) {
        platform::Workspace::current().activateApplication(*originApplication_);
    }
    originApplication_.reset();
}

void SearchByLabelController::selectItem(const CollectedItem& item) {
    TARVELLO_CHECK_MAIN_THREAD();
    deactivate(true);
    // The press follows hint mode's default action exactly.
    performWindowQuery(makeAXQueryQueue(), [element = item.element] {
        performHintElementAction(element, HintActionMode::defaultAction);
    });
}

} // namespace tarvello
