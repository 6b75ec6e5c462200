#pragma once

#include "platform/desktop/AXElement.h"
#include "platform/fs/URL.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// The blocking reads of the Dock's badges, on the ax-query queue. Every attribute read tells a
// conclusive answer (a value, or "there is none") from an inconclusive one (an error, a value of
// another kind); a read with an inconclusive answer is incomplete and is never published.

struct ApplicationNotificationDockObservedElement {
    platform::AXElement element;
    bool isApplicationItem = false; // its subrole is "AXApplicationDockItem"

    bool operator==(const ApplicationNotificationDockObservedElement&) const = default;
};

struct ApplicationNotificationDockIncrementalStatusResult {
    std::string applicationPath; // normalised
    std::string bundleIdentifier;
    std::optional<std::string> badgeText;

    bool operator==(const ApplicationNotificationDockIncrementalStatusResult&) const = default;
};

using BadgeTexts = std::map<std::string, std::string>;

struct DockBadgeRead {
    std::vector<ApplicationNotificationDockObservedElement> observedElements; // reading order
    BadgeTexts badgeTextByBundleIdentifier;
    BadgeTexts badgeTextByApplicationPath;
    bool isComplete = false;
};

struct DockIncrementalRead {
    std::vector<ApplicationNotificationDockIncrementalStatusResult> results;
    bool isComplete = false;
};

template <class Value>
struct ConclusiveRead {
    Value value{};
    bool isConclusive = false;
};

class DockTileBundleCache;

// The tiles' bundles are looked up in `bundles`, which reads each one once.
DockBadgeRead readDockBadgeSnapshot(int dockProcessIdentifier, DockTileBundleCache& bundles);
// Stops at the first element that gives no result; complete only when every element gave one.
DockIncrementalRead readIncrementalDockStatuses(const std::vector<platform::AXElement>& elements,
                                                DockTileBundleCache& bundles);
std::optional<ApplicationNotificationDockIncrementalStatusResult>
readDockItemStatus(const platform::AXElement& element, DockTileBundleCache& bundles);
// The Dock's lists, then the items of each list in list order.
ConclusiveRead<std::vector<platform::AXElement>>
readDockListItems(const platform::AXElement& dockApplication);
ConclusiveRead<std::vector<platform::AXElement>> readChildren(const platform::AXElement& element,
                                                              bool noValueIsConclusive);
ConclusiveRead<std::optional<std::string>> readStringAttribute(const platform::AXElement& element,
                                                               const char* attribute);
ConclusiveRead<std::optional<platform::URL>> readURLAttribute(const platform::AXElement& element,
                                                              const char* attribute);

// A Dock status label as a badge: a count of 1 to 99, "99+" above, "!" for a label without
// digits; none for no label, an empty one or a count that is not a positive 64-bit number.
std::optional<std::string> badgeTextFromStatusLabel(const std::optional<std::string>& label);
// The lookup key of an application location: its standardised path, with links resolved except
// inside the user's Desktop, Documents and Downloads folders.
std::string normalizedApplicationPath(const platform::URL& location);
// Whether the location lies in the user's Desktop, Documents or Downloads folder, whose bundles
// are never opened.
bool isInDefaultUserFolder(const platform::URL& location);

} // namespace tarvello
