#include "keyboard/DockMutationGuard.h"

#include "platform/core/Clock.h"

namespace tarvello {

namespace {

constexpr std::uint64_t quietPeriodNanoseconds = 350'000'000;
constexpr int settledRefreshRetryBudget = 16;
constexpr double settledRefreshDelay = 0.35;

} // namespace

void performGuardedDockMutation(KeyboardLayerServices::DockInterceptor& interceptor,
                                const std::function<void()>& mutation) {
    if (!interceptor.isStarted()) {
        if (mutation) {
            mutation();
        }
        return;
    }
    interceptor.invalidateDockSnapshot();
    if (mutation) {
        mutation();
    }
    interceptor.setStructureMutationQuietDeadline(platform::Clock::current().uptimeNanoseconds() +
                                                  quietPeriodNanoseconds);
    interceptor.scheduleSettledRefresh(settledRefreshRetryBudget, settledRefreshDelay);
}

} // namespace tarvello
