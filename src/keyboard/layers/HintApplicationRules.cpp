#include "keyboard/layers/HintApplicationRules.h"

#include "platform/desktop/Workspace.h"

#include <algorithm>
#include <cctype>

namespace tarvello {

HintApplicationRules HintApplicationRules::builtIn() {
    using enum Kind;
    return HintApplicationRules({
        {"com.google.chrome", webEngineBrowserPrefix},
        {"org.chromium.chromium", webEngineBrowserPrefix},
        {"com.microsoft.edgemac", webEngineBrowserPrefix},
        {"com.brave.browser", webEngineBrowserPrefix},
        {"company.thebrowser", webEngineBrowserPrefix},
        {"com.vivaldi.vivaldi", webEngineBrowserPrefix},
        {"com.operasoftware.", webEngineBrowserPrefix},
        {"com.openai.codex", enhancedInterface},
        {"com.tradingview.tradingviewapp.desktop", webContentNeverOccluded},
        {"cn.com.langeasy.LangEasyLexis", limitedAccessibility},
        {"com.bandsintown.bit", limitedAccessibility},
        {"com.michelin.guide", limitedAccessibility},
        {"com.mobilefootie.fotmobpro", limitedAccessibility},
        {"com.tranzmate.tranzmate1", limitedAccessibility},
        {"diniska.Chemistry", limitedAccessibility},
        {"eusoft.eudic.ip", limitedAccessibility},
        {"fresh-ideas.DirtyBeijing", limitedAccessibility},
        {"jp.monokakido.MOROKU", limitedAccessibility},
        {"nl.jeffreykuiken.NoirApp.mac", limitedAccessibility},
        {"net.whatsapp.WhatsApp", limitedAccessibility},
    });
}

platform::ServiceSlot<HintApplicationRules>& HintApplicationRules::serviceSlot() {
    static platform::ServiceSlot<HintApplicationRules> slot(
        [] { return std::make_shared<HintApplicationRules>(builtIn()); });
    return slot;
}

bool HintApplicationRules::matchesExactly(const std::optional<std::string>& bundleIdentifier,
                                          Kind kind) const {
    return bundleIdentifier && std::any_of(rules_.begin(), rules_.end(), [&](const Rule& rule) {
               return rule.kind == kind && rule.bundleIdentifier == *bundleIdentifier;
           });
}

bool HintApplicationRules::isWebEngineBrowser(
    const std::optional<std::string>& bundleIdentifier) const {
    if (!bundleIdentifier) {
        return false;
    }
    std::string identifier = *bundleIdentifier;
    std::transform(identifier.begin(), identifier.end(), identifier.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::any_of(rules_.begin(), rules_.end(), [&](const Rule& rule) {
        return rule.kind == Kind::webEngineBrowserPrefix &&
               identifier.starts_with(rule.bundleIdentifier);
    });
}

bool HintApplicationRules::isEnhancedInterface(
    const std::optional<std::string>& bundleIdentifier) const {
    return matchesExactly(bundleIdentifier, Kind::enhancedInterface);
}

HintScanProfile
HintApplicationRules::scanProfile(const std::optional<std::string>& bundleIdentifier) const {
    if (matchesExactly(bundleIdentifier, Kind::webContentNeverOccluded)) {
        return HintScanProfile::webContentNeverOccluded;
    }
    if (matchesExactly(bundleIdentifier, Kind::limitedAccessibility)) {
        return HintScanProfile::limitedAccessibility;
    }
    return HintScanProfile::standard;
}

bool isWebEngineBrowserBundleIdentifier(const std::optional<std::string>& bundleIdentifier) {
    return HintApplicationRules::current().isWebEngineBrowser(bundleIdentifier);
}

bool isWebEngineBrowserApplication(int processIdentifier) {
    auto application = platform::Workspace::current().runningApplication(processIdentifier);
    return application && isWebEngineBrowserBundleIdentifier(application->bundleIdentifier());
}

bool isEnhancedInterfaceBundleIdentifier(const std::optional<std::string>& bundleIdentifier) {
    return HintApplicationRules::current().isEnhancedInterface(bundleIdentifier);
}

HintScanProfile hintScanProfile(const std::optional<std::string>& bundleIdentifier) {
    return HintApplicationRules::current().scanProfile(bundleIdentifier);
}

} // namespace tarvello
