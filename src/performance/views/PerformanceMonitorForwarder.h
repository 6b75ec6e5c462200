#pragma once

#include "performance/sampling/PerformanceMonitor.h"

namespace tarvello {

// What a view registers with the monitor in its place: the monitor holds observers weakly,
// so the view owns this and the registration ends with it.
template <class Owner>
class PerformanceMonitorForwarder final : public PerformanceMonitorObserving {
public:
    explicit PerformanceMonitorForwarder(Owner& owner) : owner_(owner) {}
    void performanceMonitorDidUpdate(PerformanceMonitor& monitor,
                                     const PerformanceSnapshot& snapshot) override {
        owner_.performanceMonitorDidUpdate(monitor, snapshot);
    }

private:
    Owner& owner_;
};

} // namespace tarvello
