#include "clock/ClockDetailCalendarSourceFilter.h"

#include "platform/core/UserDefaults.h"


namespace tarvello {

using platform::PropertyArray;
using platform::UserDefaults;

void persistHiddenCalendarSourceIDs(const std::set<std::string>& ids) {
    PropertyArray sorted(ids.begin(), ids.end()); // a std::set is already in ascending order
    UserDefaults::standard().set(hiddenCalendarSourceIDsKey, std::move(sorted));
}

std::set<std::string> loadHiddenCalendarSourceIDs() {
    auto stored = UserDefaults::standard().stringArray(hiddenCalendarSourceIDsKey);
    if (!stored) {
        return {};
    }
    return {stored->begin(), stored->end()};
}

std::set<std::string>
ClockDetailCalendarSourceFilter::hiddenIDsAmong(const Sources& sources) const {
    std::set<std::string> hidden;
    for (const auto& source : sources) {
        if (hiddenSourceIDs.contains(source.id)) {
            hidden.insert(source.id);
        }
    }
    return hidden;
}

void ClockDetailCalendarSourceFilter::hideAll(const Sources& sources) {
    hiddenSourceIDs.clear();
    for (const auto& source : sources) {
        hiddenSourceIDs.insert(source.id);
    }
}

void ClockDetailCalendarSourceFilter::retainOnly(const Sources& sources) {
    if (sources.empty()) {
        return;
    }
    hiddenSourceIDs = hiddenIDsAmong(sources);
}

ClockDetailSnapshot
ClockDetailCalendarSourceFilter::apply(const ClockDetailSnapshot& snapshot) const {
    auto filtered = snapshot;
    if (hiddenSourceIDs.empty()) {
        return filtered;
    }
    std::erase_if(filtered.planItems, [&](const ClockDetailSnapshot::PlanItem& item) {
        return item.calendarSourceID && hiddenSourceIDs.contains(*item.calendarSourceID);
    });
    return filtered;
}

bool ClockDetailCalendarSourceFilter::toggleSource(const std::string& id, const Sources& sources) {
    if (!hiddenSourceIDs.erase(id)) {
        hiddenSourceIDs.insert(id);
    }
    return commit(sources);
}

bool ClockDetailCalendarSourceFilter::revealSource(const std::string& id, const Sources& sources) {
    if (!hiddenSourceIDs.erase(id)) {
        return false;
    }
    return commit(sources);
}

bool ClockDetailCalendarSourceFilter::showAllSources(const Sources& sources) {
    hiddenSourceIDs.clear();
    return commit(sources);
}

bool ClockDetailCalendarSourceFilter::hideAllSources(const Sources& sources) {
    hideAll(sources);
    return commit(sources);
}

bool ClockDetailCalendarSourceFilter::isShowAllEnabled(const Sources& sources) const {
    return !hiddenIDsAmong(sources).empty();
}

bool ClockDetailCalendarSourceFilter::isHideAllEnabled(const Sources& sources) const {
    return hiddenIDsAmong(sources).size() < sources.size();
}

bool ClockDetailCalendarSourceFilter::commit(const Sources& sources) {
    retainOnly(sources);
    persistHiddenCalendarSourceIDs(hiddenSourceIDs);
    return true;
}

} // namespace tarvello
