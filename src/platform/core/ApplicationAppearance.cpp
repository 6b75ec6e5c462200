#include "platform/core/ApplicationAppearance.h"

#include "platform/core/InMemoryApplicationAppearance.h"
#include "platform/core/ServiceSlot.h"

#include <vector>

namespace tarvello::platform {

namespace {

ServiceSlot<ApplicationAppearance>& slot() {
    static ServiceSlot<ApplicationAppearance> instance(
        [] { return std::make_shared<InMemoryApplicationAppearance>(); });
    return instance;
}

thread_local std::vector<Appearance> drawingAppearances;

} // namespace

ApplicationAppearance& ApplicationAppearance::current() {
    return slot().get();
}

std::shared_ptr<ApplicationAppearance>
ApplicationAppearance::install(std::shared_ptr<ApplicationAppearance> appearance) {
    return slot().replace(std::move(appearance));
}

Appearance currentDrawingAppearance() {
    if (!drawingAppearances.empty()) {
        return drawingAppearances.back();
    }
    return ApplicationAppearance::current().effectiveAppearance();
}

void performAsCurrentDrawingAppearance(Appearance appearance, const std::function<void()>& block) {
    drawingAppearances.push_back(appearance);
    struct Pop {
        ~Pop() { drawingAppearances.pop_back(); }
    } pop;
    block();
}

} // namespace tarvello::platform
