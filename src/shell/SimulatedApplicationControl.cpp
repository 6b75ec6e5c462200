#include "shell/SimulatedApplicationControl.h"

namespace tarvello {

bool SimulatedApplicationControl::setActivationPolicy(platform::ActivationPolicy policy) {
    ++policyRequests_;
    if (refusesPolicy_) {
        return false;
    }
    policy_ = policy;
    return true;
}

void SimulatedApplicationControl::terminate() {
    ++terminations_;
    if (onTerminate_) {
        onTerminate_();
    }
}

} // namespace tarvello
