#include "tracking/DockBadgeReading.h"

#include "launcher/catalog/LauncherFolderHelpers.h"
#include "platform/desktop/AXNames.h"
#include "platform/desktop/Accessibility.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"
#include "platform/text/CharacterClasses.h"
#include "platform/text/Trimming.h"
#include "platform/text/UTF8.h"
#include "tracking/DockTileBundleCache.h"

#include <charconv>
#include <cstdint>

namespace tarvello {

using platform::Accessibility;
using platform::AXElement;
using platform::AXError;
using platform::URL;
namespace AXAttribute = platform::AXAttribute;

namespace {

constexpr double messagingTimeout = 1.0;
constexpr const char* applicationDockItemSubrole = "AXApplicationDockItem";
constexpr std::int64_t largestShownCount = 99;

// No value and an unsupported attribute are answers, not failures.
bool isConclusiveAbsence(AXError error) {
    return error == AXError::noValue || error == AXError::attributeUnsupported;
}

struct ItemSubrole {
    bool isApplicationItem = false;
    bool isConclusive = true;
};

ItemSubrole readItemSubrole(const AXElement& element) {
    auto subrole = readStringAttribute(element, AXAttribute::subrole);
    return {subrole.value == std::string(applicationDockItemSubrole), subrole.isConclusive};
}

} // namespace

ConclusiveRead<std::optional<std::string>> readStringAttribute(const AXElement& element,
                                                               const char* attribute) {
    auto read = Accessibility::current().copyAttributeValue(element, attribute);
    if (read.succeeded()) {
        if (!read.value) {
            return {std::nullopt, true};
        }
        if (auto* text = read.value->get<std::string>()) {
            return {*text, true};
        }
        return {std::nullopt, false};
    }
    return {std::nullopt, isConclusiveAbsence(read.error)};
}

ConclusiveRead<std::optional<URL>> readURLAttribute(const AXElement& element,
                                                    const char* attribute) {
    auto read = Accessibility::current().copyAttributeValue(element, attribute);
    if (read.succeeded()) {
        if (!read.value) {
            return {std::nullopt, true};
        }
        if (auto* url = read.value->get<platform::AXURL>()) {
            return {URL::parse(url->absoluteString), true};
        }
        if (auto* text = read.value->get<std::string>()) {
            return {URL::parse(*text), true};
        }
        return {std::nullopt, false};
    }
    return {std::nullopt, isConclusiveAbsence(read.error)};
}

ConclusiveRead<std::vector<AXElement>> readChildren(const AXElement& element,
                                                    bool noValueIsConclusive) {
    auto read = Accessibility::current().copyAttributeValue(element, AXAttribute::children);
    if (isConclusiveAbsence(read.error)) {
        return {{}, noValueIsConclusive};
    }
    if (auto* children = read.get<platform::AXElementList>()) {
        return {*children, true};
    }
    return {{}, false};
}

ConclusiveRead<std::vector<AXElement>> readDockListItems(const AXElement& dockApplication) {
    auto lists = readChildren(dockApplication, false);
    ConclusiveRead<std::vector<AXElement>> result{lists.value,
                                                  lists.isConclusive && !lists.value.empty()};
    for (const auto& list : lists.value) {
        auto read = Accessibility::current().copyAttributeValue(list, AXAttribute::children);
        if (auto* items = read.get<platform::AXElementList>()) {
            result.value.insert(result.value.end(), items->begin(), items->end());
        } else if (!isConclusiveAbsence(read.error)) {
            result.isConclusive = false;
        }
    }
    return result;
}

DockBadgeRead readDockBadgeSnapshot(int dockProcessIdentifier, DockTileBundleCache& bundles) {
    auto& accessibility = Accessibility::current();
    auto dock = accessibility.applicationElement(dockProcessIdentifier);
    accessibility.setMessagingTimeout(dock, messagingTimeout);
    auto elements = readDockListItems(dock);
    DockBadgeRead read;
    read.isComplete = elements.isConclusive;
    for (const auto& element : elements.value) {
        accessibility.setMessagingTimeout(element, messagingTimeout);
    }
    for (const auto& element : elements.value) {
        auto subrole = readItemSubrole(element);
        read.isComplete = read.isComplete && subrole.isConclusive;
        read.observedElements.push_back({element, subrole.isApplicationItem});
        if (!subrole.isApplicationItem) {
            continue;
        }
        auto location = readURLAttribute(element, AXAttribute::url);
        auto label = readStringAttribute(element, AXAttribute::statusLabel);
        if (!location.value) {
            read.isComplete = false;
            continue;
        }
        read.isComplete = read.isComplete && location.isConclusive && label.isConclusive;
        auto badge = badgeTextFromStatusLabel(label.value);
        if (!badge) {
            continue;
        }
        auto tile = bundles.location(*location.value);
        read.badgeTextByApplicationPath[tile.applicationPath] = *badge;
        if (tile.isInDefaultUserFolder) {
            continue;
        }
        if (auto identifier = bundles.bundleIdentifier(*location.value)) {
            read.badgeTextByBundleIdentifier[*identifier] = *badge;
        }
    }
    return read;
}

std::optional<ApplicationNotificationDockIncrementalStatusResult>
readDockItemStatus(const AXElement& element, DockTileBundleCache& bundles) {
    Accessibility::current().setMessagingTimeout(element, messagingTimeout);
    auto subrole = readStringAttribute(element, AXAttribute::subrole);
    if (!subrole.isConclusive || subrole.value != std::string(applicationDockItemSubrole)) {
        return std::nullopt;
    }
    auto location = readURLAttribute(element, AXAttribute::url);
    auto label = readStringAttribute(element, AXAttribute::statusLabel);
    if (!location.isConclusive || !label.isConclusive || !location.value) {
        return std::nullopt;
    }
    auto tile = bundles.location(*location.value);
    auto identifier =
        tile.isInDefaultUserFolder ? std::nullopt : bundles.bundleIdentifier(*location.value);
    if (!identifier) {
        return std::nullopt;
    }
    return ApplicationNotificationDockIncrementalStatusResult{
        tile.applicationPath, *identifier, badgeTextFromStatusLabel(label.value)};
}

DockIncrementalRead readIncrementalDockStatuses(const std::vector<AXElement>& elements,
                                                DockTileBundleCache& bundles) {
    DockIncrementalRead read;
    for (const auto& element : elements) {
        auto result = readDockItemStatus(element, bundles);
        if (!result) {
            return read;
        }
        read.results.push_back(std::move(*result));
    }
    read.isComplete = true;
    return read;
}

std::optional<std::string> badgeTextFromStatusLabel(const std::optional<std::string>& label) {
    if (!label) {
        return std::nullopt;
    }
    auto trimmed = platform::trimmingWhitespaceAndNewlines(*label);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    std::u32string digits;
    for (auto character : platform::decodeUTF8(trimmed)) {
        if (platform::isDecimalDigit(character)) {
            digits.push_back(character);
        } else if (!digits.empty()) {
            break;
        }
    }
    if (digits.empty()) {
        return "!";
    }
    std::string ascii;
    for (auto digit : digits) {
        if (digit < U'0' || digit > U'9') {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(digit));
    }
    std::int64_t count = 0;
    auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), count);
    if (error != std::errc() || end != ascii.data() + ascii.size() || count < 1) {
        return std::nullopt;
    }
    return count > largestShownCount ? std::string("99+") : std::to_string(count);
}

std::string normalizedApplicationPath(const URL& location) {
    auto path = platform::standardizedPath(location.path());
    return isInDefaultUserFolder(location) ? path : platform::resolvingSymlinksInPath(path);
}

bool isInDefaultUserFolder(const URL& location) {
    return isInsideDefaultUserFolder(location.path(), platform::StandardFolders::home());
}

} // namespace tarvello
