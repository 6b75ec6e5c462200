#include "foundation/TarvelloSettingsHintModeExclusions.h"
#include "foundation/WindowGeometry.h"
#include "keyboard/layers/HintElementScan.h"
#include "platform/core/Clock.h"
#include "platform/core/ProcessInfo.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/AXReads.h"
#include "platform/desktop/Workspace.h"

namespace tarvello {

namespace {

constexpr double menuBarBudget = 0.5;

void appendStatusItems(platform::Accessibility& ax, int processIdentifier, double primaryHeight,
                       std::vector<HintElement>& result) {
    auto application = ax.applicationElement(processIdentifier);
    ax.setMessagingTimeout(application, hintScanMessagingTimeout);
    auto extras =
        platform::copyElementAttribute(ax, application, platform::AXAttribute::extrasMenuBar);
    if (!extras) {
        return;
    }
    ax.setMessagingTimeout(*extras, hintScanMessagingTimeout);
    for (auto& item :
         platform::copyElementsAttribute(ax, *extras, platform::AXAttribute::children)) {
        ax.setMessagingTimeout(item, hintScanMessagingTimeout);
        if (platform::copyBoolAttribute(ax, item, platform::AXAttribute::enabled) == false) {
            continue;
        }
        auto frame = platform::copyFrame(ax, item);
        if (!frame) {
            continue;
        }
        auto screen = platform::toScreenSpace(*frame, primaryHeight);
        if (!sanitizedWindowFrame(screen.x, screen.y, screen.width, screen.height) ||
            screen.width < 6 || screen.height < 6) {
            continue;
        }
        auto role = platform::copyStringAttribute(ax, item, platform::AXAttribute::role);
        bool supportsPress = false;
        for (const auto& action : platform::copyActionNames(ax, item)) {
            supportsPress = supportsPress || action == platform::AXAction::press;
        }
        result.push_back(HintElement{item, screen, frame->center(), role.value_or(""),
                                     supportsPress, false, true});
    }
}

} // namespace

std::vector<HintElement> collectMenuBarExtraElements(double primaryHeight) {
    auto& ax = platform::Accessibility::current();
    auto& clock = platform::Clock::current();
    const double deadline = clock.uptime() + menuBarBudget;
    const int ownProcess = platform::ProcessInfo::current().processIdentifier();
    std::vector<HintElement> result;
    for (const auto& application : platform::Workspace::current().runningApplications()) {
        if (clock.uptime() >= deadline) {
            break;
        }
        const int processIdentifier = application->processIdentifier();
        if (processIdentifier < 1 || processIdentifier == ownProcess ||
            TarvelloSettings::isHintModeExcluded(*application)) {
            continue;
        }
        appendStatusItems(ax, processIdentifier, primaryHeight, result);
    }
    return dropOverlappingElements(std::move(result));
}

} // namespace tarvello
