#include "launcher/catalog/LauncherApplicationLookup.h"

#include "foundation/ApplicationLookup.h"
#include "launcher/catalog/ApplicationBundleHelpers.h"
#include "launcher/catalog/ApplicationBundleInformation.h"
#include "launcher/catalog/LauncherApplicationIndex.h"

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

    std::optional<platform::URL> applicationURL(std::string_view bundleIdentifier) const override {
        auto path = LauncherApplicationIndex::applicationURL(bundleIdentifier);
        if (!path) {
            return std::nullopt;
        }
        return platform::URL::fileURL(*path);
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
