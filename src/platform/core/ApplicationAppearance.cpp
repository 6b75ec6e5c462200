#include "platform/core/ApplicationAppearance.h"

#include "platform/core/InMemoryApplicationAppearance.h"

#include <vector>

namespace tarvello::platform {

namespace {

thread_local std::vector<Appearance> drawingAppearances;

} // namespace

ApplicationAppearance& ApplicationAppearance::current() {
    return serviceSlot().get();
}

ServiceSlot<ApplicationAppearance>& ApplicationAppearance::serviceSlot() {
    static ServiceSlot<ApplicationAppearance> instance(
        [] { return std::make_shared<InMemoryApplicationAppearance>(); });
    return instance;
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
