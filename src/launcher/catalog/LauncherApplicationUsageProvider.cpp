#include "launcher/catalog/LauncherApplicationUsageProvider.h"

#include "platform/core/ServiceSlot.h"

namespace tarvello {

namespace {

class NoLearnedUsage final : public LauncherApplicationUsageProvider {
public:
    LauncherApplicationUsageTable
    launcherApplicationUsageForCanonicalPaths(const std::vector<std::string>&) override {
        return {};
    }
    std::unordered_set<std::string> dockPinnedApplicationSelectionKeys() override { return {}; }
};

platform::ServiceSlot<LauncherApplicationUsageProvider>& slot() {
    static platform::ServiceSlot<LauncherApplicationUsageProvider> instance(
        [] { return std::make_shared<NoLearnedUsage>(); });
    return instance;
}

} // namespace

LauncherApplicationUsageProvider& LauncherApplicationUsageProvider::current() {
    return slot().get();
}

std::shared_ptr<LauncherApplicationUsageProvider> LauncherApplicationUsageProvider::install(
    std::shared_ptr<LauncherApplicationUsageProvider> provider) {
    return slot().replace(std::move(provider));
}

} // namespace tarvello
