#include "platform/desktop/RecentDocumentList.h"

namespace tarvello::platform {

namespace {

class EmptyRecentDocumentList final : public RecentDocumentList {
public:
    std::optional<std::vector<std::optional<std::string>>> items() override {
        return std::vector<std::optional<std::string>>{};
    }
};

} // namespace

RecentDocumentList& RecentDocumentList::current() {
    return serviceSlot().get();
}

ServiceSlot<RecentDocumentList>& RecentDocumentList::serviceSlot() {
    static ServiceSlot<RecentDocumentList> slot(
        [] { return std::make_shared<EmptyRecentDocumentList>(); });
    return slot;
}

} // namespace tarvello::platform
