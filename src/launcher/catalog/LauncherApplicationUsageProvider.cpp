#include "launcher/catalog/LauncherApplicationUsageProvider.h"

#include "platform/core/ServiceSlot.h"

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

platform::ServiceSlot<LauncherApplicationUsageProvider>& slot() {
    static platform::ServiceSlot<LauncherApplicationUsageProvider> instance(
        [] { return std::make_shared<NoLearnedUsage>(); });
    return instance;
}

} // namespace

std::set<std::string>
LauncherApplicationUsageProvider::usageKeys(const LauncherApplicationItem&,
                                            const std::string& canonicalPath) {
    return {canonicalPath};
}

std::shared_ptr<LauncherApplicationUsageProvider>
LauncherApplicationUsageProvider::currentPointer() {
    return slot().shared();
}

LauncherApplicationUsageProvider& LauncherApplicationUsageProvider::current() {
    return slot().get();
}

std::shared_ptr<LauncherApplicationUsageProvider> LauncherApplicationUsageProvider::install(
    std::shared_ptr<LauncherApplicationUsageProvider> provider) {
    return slot().replace(std::move(provider));
}

} // namespace tarvello
