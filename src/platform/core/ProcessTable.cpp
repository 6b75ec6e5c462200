#include "platform/core/ProcessTable.h"

namespace tarvello::platform {

namespace {

class EmptyProcessTable final : public ProcessTable {
public:
    std::optional<std::vector<std::int32_t>> processIdentifiers() override { return std::nullopt; }
    std::optional<ProcessStartTime> startTime(std::int32_t) override { return std::nullopt; }
    std::optional<std::string> executablePath(std::int32_t) override { return std::nullopt; }
    bool sendSignal(std::int32_t, int) override { return false; }
};

} // namespace

ProcessTable& ProcessTable::current() {
    return serviceSlot().get();
}

ServiceSlot<ProcessTable>& ProcessTable::serviceSlot() {
    static ServiceSlot<ProcessTable> instance([] { return std::make_shared<EmptyProcessTable>(); });
    return instance;
}

} // namespace tarvello::platform
