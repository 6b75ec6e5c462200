#pragma once

#include <QSize>

#include <memory>

namespace tarvello {

class PerformanceDetailView;
class PerformanceMonitor;
class PerformanceMonitorObserving;
struct PerformanceSnapshot;

// Owns the performance detail and its subscription: observes the shared monitor only while
// the detail shows, asks for what the active tab needs and hands the view the recent history
// after every sample. The detail panel host creates one. Main thread.
class PerformanceDetailViewController final {
public:
    static constexpr int historyLimit = 120;
    static constexpr QSize preferredContentSize{448, 574};

    PerformanceDetailViewController();
    ~PerformanceDetailViewController();
    PerformanceDetailViewController(const PerformanceDetailViewController&) = delete;
    PerformanceDetailViewController& operator=(const PerformanceDetailViewController&) = delete;

    // Made on first use with the monitor's history. The host may put it in its panel but must
    // take it out again before the panel goes, since the controller deletes it.
    PerformanceDetailView& detailView();
    bool isMonitoring() const { return isMonitoring_; }

    void startMonitoring();
    void stopMonitoring();
    void performanceMonitorDidUpdate(PerformanceMonitor& monitor,
                                     const PerformanceSnapshot& snapshot);

private:
    void handleActiveTabChange();
    void registerWithMonitor();

    std::unique_ptr<PerformanceDetailView> detailView_;
    std::shared_ptr<PerformanceMonitorObserving> observer_;
    bool isMonitoring_ = false;
};

} // namespace tarvello
