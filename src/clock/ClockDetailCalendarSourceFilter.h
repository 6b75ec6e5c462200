#pragma once

#include "clock/ClockDetailSnapshot.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tarvello {

// The standard user-defaults key of the hidden sources: a sorted array of source ids, `[]` when
// none is hidden (never removed).
inline constexpr std::string_view hiddenCalendarSourceIDsKey =
    "Tarvello.ClockDetail.hiddenCalendarSourceIDs";

void persistHiddenCalendarSourceIDs(const std::set<std::string>& ids);
// A missing key, or anything but an array of texts, reads as none hidden.
std::set<std::string> loadHiddenCalendarSourceIDs();

// The calendars and reminder lists the user hid from the agenda.
struct ClockDetailCalendarSourceFilter {
    using Sources = std::vector<ClockDetailSnapshot::CalendarSource>;

    std::set<std::string> hiddenSourceIDs;

    static ClockDetailCalendarSourceFilter load() { return {loadHiddenCalendarSourceIDs()}; }

    std::set<std::string> hiddenIDsAmong(const Sources& sources) const;
    void hideAll(const Sources& sources);
    // Forgets hidden ids that name none of the sources; an empty list changes nothing (the
    // placeholder and a load without access list no sources).
    void retainOnly(const Sources& sources);
    // Drops the rows of hidden sources; notice rows always stay.
    ClockDetailSnapshot apply(const ClockDetailSnapshot& snapshot) const;

    // The menu's steps against the current snapshot's sources. Each change is pruned to the
    // sources and stored; the result says whether the view must render again.
    bool toggleSource(const std::string& id, const Sources& sources);
    bool revealSource(const std::string& id, const Sources& sources);
    bool showAllSources(const Sources& sources);
    bool hideAllSources(const Sources& sources);

    bool isSourceShown(const std::string& id) const { return !hiddenSourceIDs.contains(id); }
    bool isShowAllEnabled(const Sources& sources) const;
    bool isHideAllEnabled(const Sources& sources) const;

private:
    bool commit(const Sources& sources);
};

} // namespace tarvello
