#include "launcher/catalog/LauncherApplicationUsageProvider.h"

namespace tarvello {

namespace {

class NoLearnedUsage final : public LauncherApplicationUsageProvider {
public:
    std::shared_ptr<const LauncherApplicationUsageTable> learnedUsage() override {
        static const auto nothing = std::make_shared<const LauncherApplicationUsageTable>();
        return nothing;
    }
    std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() override { return {}; }
};

} // namespace

LauncherApplicationUsageProvider& LauncherApplicationUsageProvider::current() {
    return serviceSlot().get();
}

platform::ServiceSlot<LauncherApplicationUsageProvider>&
LauncherApplicationUsageProvider::serviceSlot() {
    static platform::ServiceSlot<LauncherApplicationUsageProvider> instance(
        [] { return std::make_shared<NoLearnedUsage>(); });
    return instance;
}

std::set<std::string> LauncherApplicationUsageProvider::usageKeys(const LauncherApplicationItem&,
                                                                  const std::string& canonicalPath,
                                                                  CanonicalPathResolver&) {
    return {canonicalPath};
}

std::shared_ptr<LauncherApplicationUsageProvider>
LauncherApplicationUsageProvider::currentPointer() {
    return serviceSlot().shared();
}

} // namespace tarvello
