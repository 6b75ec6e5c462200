#pragma once

#include "platform/core/ServiceSlot.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// How the scan treats an application whose tree is known to mislead.
enum class HintScanProfile : int {
    standard = 0,
    // Web content is never tested for occlusion.
    webContentNeverOccluded = 1,
    // Outside web areas only a short list of control roles qualifies.
    limitedAccessibility = 2,
};

// The applications the hint layers single out by bundle identifier, as one table. The program
// uses the built-in table; tests install one of fixture identifiers.
class HintApplicationRules final {
public:
    enum class Kind {
        // Browsers on an embedded web engine: never sent the assistive switches. Matched as a
        // prefix of the lower-cased identifier.
        webEngineBrowserPrefix,
        // Also needs "AXEnhancedUserInterface" before it exposes its tree.
        enhancedInterface,
        webContentNeverOccluded,
        limitedAccessibility,
    };
    struct Rule {
        std::string bundleIdentifier;
        Kind kind;
    };

    explicit HintApplicationRules(std::vector<Rule> rules) : rules_(std::move(rules)) {}
    static HintApplicationRules builtIn();

    bool isWebEngineBrowser(const std::optional<std::string>& bundleIdentifier) const;
    bool isEnhancedInterface(const std::optional<std::string>& bundleIdentifier) const;
    HintScanProfile scanProfile(const std::optional<std::string>& bundleIdentifier) const;

    static HintApplicationRules& current() { return serviceSlot().get(); }
    static platform::ServiceSlot<HintApplicationRules>& serviceSlot();

private:
    bool matchesExactly(const std::optional<std::string>& bundleIdentifier, Kind kind) const;

    std::vector<Rule> rules_;
};

// False without an identifier.
bool isWebEngineBrowserBundleIdentifier(const std::optional<std::string>& bundleIdentifier);
// False when no such application runs or it has no identifier.
bool isWebEngineBrowserApplication(int processIdentifier);
bool isEnhancedInterfaceBundleIdentifier(const std::optional<std::string>& bundleIdentifier);
HintScanProfile hintScanProfile(const std::optional<std::string>& bundleIdentifier);

} // namespace tarvello
