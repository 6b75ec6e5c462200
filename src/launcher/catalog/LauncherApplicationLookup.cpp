#include "launcher/catalog/LauncherApplicationLookup.h"

#include "foundation/ApplicationLookup.h"
#include "launcher/catalog/ApplicationBundleHelpers.h"
#include "launcher/catalog/ApplicationBundleInformation.h"

namespace tarvello {

namespace {

class LauncherApplicationLookup final : public ApplicationLookup {
public:
    std::optional<std::string> bundleIdentifier(const platform::URL& bundleURL) const override {
        if (!bundleURL.isFileURL()) {
            return std::nullopt;
        }
        return bundleIdentifierOfBundle(bundleURL.path());
    }

    std::string displayName(const platform::URL& bundleURL,
                            const std::optional<std::string>& fallback) const override {
        if (!bundleURL.isFileURL()) {
            return ApplicationLookup::displayName(bundleURL, fallback);
        }
        return resolveApplicationDisplayName(bundleURL.path(), preferredLocalizations(), fallback,
                                             *FileManager::defaultManager());
    }
};

} // namespace

void installLauncherApplicationLookup() {
    ApplicationLookup::serviceSlot().replace(std::make_shared<LauncherApplicationLookup>());
}

} // namespace tarvello
