#include "tracking/WindowExclusion.h"
#include "platform/desktop/AXNames.h"

#include "platform/core/ProcessInfo.h"
#include "platform/text/Trimming.h"
#include "tracking/OwnWindows.h"
#include "tracking/Window.h"

#include "tracking/Application.h"
#include "tracking/Windows.h"
#include "workspace/core/WindowAdmission.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tarvello {

namespace AXRole = platform::AXRole;
namespace AXSubrole = platform::AXSubrole;

namespace {

constexpr std::array<std::pair<WindowExclusionReason, std::string_view>, 13> reasonNames{{
    {WindowExclusionReason::ownApplication, "own-application"},
    {WindowExclusionReason::unknownSubrole, "unknown-subrole"},
    {WindowExclusionReason::noSpaces, "no-spaces"},
    {WindowExclusionReason::systemDialog, "system-dialog"},
    {WindowExclusionReason::attachedChildWindow, "attached-child-window"},
    {WindowExclusionReason::excludedIdentifier, "excluded-identifier"},
    {WindowExclusionReason::inputMethodCandidate, "input-method-candidate"},
    {WindowExclusionReason::browserInputAccessory, "browser-input-accessory"},
    {WindowExclusionReason::browserTransientAccessory, "browser-transient-accessory"},
    {WindowExclusionReason::compactWindow, "compact-window"},
    {WindowExclusionReason::missingDisplay, "missing-display"},
    {WindowExclusionReason::minimized, "minimized"},
    {WindowExclusionReason::applicationHidden, "application-hidden"},
}};

constexpr bool reasonNamesFollowTheEnumeration() {
    for (std::size_t index = 0; index < reasonNames.size(); ++index) {
        if (static_cast<std::size_t>(reasonNames[index].first) != index) {
            return false;
        }
    }
    return true;
}
static_assert(reasonNamesFollowTheEnumeration());

constexpr std::array<std::string_view, 8> browserBundleIdentifiers{
    "com.apple.Safari",          "com.google.Chrome",     "org.chromium.Chromium",
    "com.brave.Browser",         "com.microsoft.edgemac", "com.operasoftware.Opera",
    "com.operasoftware.OperaGX", "com.vivaldi.Vivaldi"};

// Matched against the identifier lower-cased without "_" and "-".
constexpr std::array<std::string_view, 1> excludedWindowIdentifierFragments{"openquickly"};

// An input method's candidate list is smaller than any real dialog.
constexpr double inputMethodCandidateMaximumWidth = 400;
constexpr double inputMethodCandidateMaximumHeight = 300;
constexpr double compactWindowMaximumWidth = 320;
constexpr double compactWindowMaximumHeight = 220;
// A browser's pop-ups (autofill, suggestions) sit just below the top of their window.
constexpr double browserAccessoryOutset = 18;
constexpr double browserAccessoryMinimumOffset = 20;
constexpr double browserAccessoryOffsetShareOfHeight = 0.26;
constexpr double browserAccessoryMinimumOffsetLimit = 120;
constexpr double browserAccessoryMaximumWidthShare = 0.7;
constexpr double browserAccessoryMaximumHeightShare = 0.75;
constexpr double browserAccessoryMaximumAreaShare = 0.45;
constexpr double browserTransientAccessoryMaximumHeight = 120;

bool equals(const std::optional<std::string>& text, std::string_view expected) {
    return text && *text == expected;
}

std::string lowercased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return result;
}

bool isBlank(const std::optional<std::string>& text) {
    return !text || platform::trimmingWhitespaceAndNewlines(*text).empty();
}

bool hasPositiveSize(const std::optional<platform::DesktopRect>& frame) {
    return frame && frame->width > 0 && frame->height > 0;
}

bool hasExcludedIdentifier(const std::optional<std::string>& identifier) {
    if (!identifier) {
        return false;
    }
    auto normalized = lowercased(*identifier);
    std::erase_if(normalized, [](char character) { return character == '_' || character == '-'; });
    return std::any_of(
        excludedWindowIdentifierFragments.begin(), excludedWindowIdentifierFragments.end(),
        [&](std::string_view fragment) { return normalized.find(fragment) != std::string::npos; });
}

bool isBrowserParentCandidate(const Window& candidate, std::uint32_t excludedID) {
    return candidate.id != excludedID && equals(candidate.role, AXRole::window) &&
           equals(candidate.subrole, AXSubrole::standardWindow) &&
           hasPositiveSize(candidate.frame) && !candidate.isMinimized;
}

} // namespace

std::string_view rawValue(WindowExclusionReason reason) {
    return reasonNames[static_cast<std::size_t>(reason)].second;
}

std::optional<WindowExclusionReason> windowExclusionReasonFromRawValue(std::string_view text) {
    for (const auto& [reason, name] : reasonNames) {
        if (name == text) {
            return reason;
        }
    }
    return std::nullopt;
}

bool isBrowserBundleIdentifier(const std::optional<std::string>& bundleIdentifier) {
    return bundleIdentifier &&
           std::find(browserBundleIdentifiers.begin(), browserBundleIdentifiers.end(),
                     *bundleIdentifier) != browserBundleIdentifiers.end();
}

WindowOwnerFacts WindowOwnerFacts::of(const Application* owner) {
    if (!owner) {
        return {};
    }
    const auto& running = *owner->runningApplication;
    return {running.processIdentifier() == platform::ProcessInfo::current().processIdentifier(),
            running.isHidden(), owner->isBundlelessWineWindowOwner, running.bundleIdentifier()};
}

std::optional<WindowExclusionReason> Window::exclusionReason(WindowExclusionOptions options) const {
    return exclusionReason(options, WindowOwnerFacts::of(application().get()));
}

std::optional<WindowExclusionReason> Window::exclusionReason(WindowExclusionOptions options,
                                                             const WindowOwnerFacts& owner) const {
    using Reason = WindowExclusionReason;
    bool tolerated = options.includeMinimized && options.tolerateMinimizedPlacement && isMinimized;

    if (owner.isThisProcess && !isOwnSettingsWindow(identifier, findOwnWindow(id).has_value())) {
        return Reason::ownApplication;
    }
    if (equals(subrole, AXSubrole::unknown) &&
        !isAllowedUnknownSubroleWindow(owner.bundleIdentifier, title, identifier, role,
                                       roleDescription, owner.isBundlelessWineWindowOwner)) {
        return Reason::unknownSubrole;
    }
    if (spaces.empty() && !tolerated) {
        return Reason::noSpaces;
    }
    if (isSystemDialog()) {
        return Reason::systemDialog;
    }
    if (attachedParentWindowID && *attachedParentWindowID != 0 && *attachedParentWindowID != id) {
        return Reason::attachedChildWindow;
    }
    if (hasExcludedIdentifier(identifier)) {
        return Reason::excludedIdentifier;
    }
    if (equals(subrole, AXSubrole::dialog) && frame &&
        (frame->width < inputMethodCandidateMaximumWidth ||
         frame->height < inputMethodCandidateMaximumHeight)) {
        return Reason::inputMethodCandidate;
    }
    if (isBrowserInputAccessory()) {
        return Reason::browserInputAccessory;
    }
    if (isBrowserTransientAccessory()) {
        return Reason::browserTransientAccessory;
    }
    if (frame && frame->width <= compactWindowMaximumWidth &&
        frame->height <= compactWindowMaximumHeight) {
        return Reason::compactWindow;
    }
    if (!displayID && !tolerated) {
        return Reason::missingDisplay;
    }
    if (!options.includeMinimized && isMinimized) {
        return Reason::minimized;
    }
    if (owner.isHidden && !options.includeHiddenApplications) {
        return Reason::applicationHidden;
    }
    return std::nullopt;
}

// Asked of every window at every bar rebuild: compared in place, no lowered copy made.
bool Window::isSystemDialog() const {
    auto isSystemDialogName = [](const std::optional<std::string>& name) {
        constexpr std::string_view lowered = "axsystemdialog";
        return name && name->size() == lowered.size() &&
               std::equal(name->begin(), name->end(), lowered.begin(), [](char left, char right) {
                   return std::tolower(static_cast<unsigned char>(left)) == right;
               });
    };
    return isSystemDialogName(role) || isSystemDialogName(subrole);
}

bool Window::isBrowserInputAccessory() const {
    if (!equals(role, AXRole::scrollArea) || !hasPositiveSize(frame) || !isOfBrowser()) {
        return false;
    }
    auto parent = browserParentWindow();
    if (!parent || !parent->frame || !isBlank(title)) {
        return false;
    }
    if (displayID && parent->displayID && displayID != parent->displayID) {
        return false;
    }
    const auto& own = *frame;
    const auto& outer = *parent->frame;
    if (own.minX() < outer.minX() - browserAccessoryOutset ||
        own.maxX() > outer.maxX() + browserAccessoryOutset ||
        own.minY() < outer.minY() - browserAccessoryOutset ||
        own.maxY() > outer.maxY() + browserAccessoryOutset) {
        return false;
    }
    auto offset = own.minY() - outer.minY();
    if (offset < browserAccessoryMinimumOffset ||
        offset > std::max(browserAccessoryOffsetShareOfHeight * outer.height,
                          browserAccessoryMinimumOffsetLimit)) {
        return false;
    }
    auto parentArea = outer.width * outer.height;
    return parentArea > 0 && own.width <= browserAccessoryMaximumWidthShare * outer.width &&
           own.height <= browserAccessoryMaximumHeightShare * outer.height &&
           own.width * own.height <= browserAccessoryMaximumAreaShare * parentArea;
}

std::shared_ptr<Window> Window::browserParentWindow() const {
    auto owner = application();
    if (!owner) {
        return nullptr;
    }
    const auto& table = owner->windowsStorage.storage;
    for (auto candidateID : {owner->focusedWindowID, owner->mainWindowID}) {
        auto found = candidateID ? table.find(*candidateID) : table.end();
        if (found != table.end() && isBrowserParentCandidate(*found->second, id)) {
            return found->second;
        }
    }
    std::shared_ptr<Window> largest;
    double largestArea = 0;
    for (const auto& [candidateID, candidate] : table) {
        if (!isBrowserParentCandidate(*candidate, id)) {
            continue;
        }
        auto area = candidate->frame->width * candidate->frame->height;
        if (!largest || area > largestArea) {
            largest = candidate;
            largestArea = area;
        }
    }
    return largest;
}

bool Window::isBrowserTransientAccessory() const {
    if (!hasPositiveSize(frame) || frame->height > browserTransientAccessoryMaximumHeight) {
        return false;
    }
    bool looksTransient = !role || *role == AXRole::helpTag ||
                          (roleDescription && lowercased(*roleDescription) == "help tag") ||
                          !subrole || *subrole == AXSubrole::unknown;
    return looksTransient && isBlank(title) && isOfBrowser();
}

bool Window::isDroppableBrowserWindow() const {
    return equals(role, AXRole::window) && equals(subrole, AXSubrole::standardWindow) &&
           !isMinimized && spaces.size() == 1 && isOfBrowser();
}

bool Window::isOfBrowser() const {
    auto owner = application();
    return owner && isBrowserBundleIdentifier(owner->runningApplication->bundleIdentifier());
}

} // namespace tarvello
