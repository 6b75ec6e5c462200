#include "performance/views/PerformanceDetailViewController.h"

#include "performance/sampling/PerformanceMonitor.h"
#include "performance/views/PerformanceDetailView.h"
#include "performance/views/PerformanceMonitorForwarder.h"
#include "platform/core/MainThreadCheck.h"

namespace tarvello {

PerformanceDetailViewController::PerformanceDetailViewController()
    : observer_(
          std::make_shared<PerformanceMonitorForwarder<PerformanceDetailViewController>>(*this)) {}

PerformanceDetailViewController::~PerformanceDetailViewController() {
    stopMonitoring();
}

PerformanceDetailView& PerformanceDetailViewController::detailView() {
    if (!detailView_) {
        detailView_ = std::make_unique<PerformanceDetailView>(
            PerformanceMonitor::shared().recentSnapshots(historyLimit), preferredContentSize);
        // The view lives no longer than the controller that owns it.
        detailView_->activeTabDidChange = [this](PerformanceDetailTab) { handleActiveTabChange(); };
    }
    return *detailView_;
}

void PerformanceDetailViewController::startMonitoring() {
    TARVELLO_CHECK_MAIN_THREAD();
    auto& view = detailView();
    view.refreshChromeAppearance();
    if (isMonitoring_) {
        return;
    }
    isMonitoring_ = true;
    view.updateSnapshots(PerformanceMonitor::shared().recentSnapshots(historyLimit));
    registerWithMonitor();
}

void PerformanceDetailViewController::stopMonitoring() {
    TARVELLO_CHECK_MAIN_THREAD();
    if (!isMonitoring_) {
        return;
    }
    isMonitoring_ = false;
    PerformanceMonitor::shared().removeObserver(observer_.get());
    if (detailView_) {
        detailView_->resetState();
    }
}

void PerformanceDetailViewController::handleActiveTabChange() {
    if (isMonitoring_) {
        registerWithMonitor();
    }
}

void PerformanceDetailViewController::registerWithMonitor() {
    PerformanceMonitor::shared().addObserver(observer_, samplingOptions(detailView().activeTab()));
}

void PerformanceDetailViewController::performanceMonitorDidUpdate(PerformanceMonitor& monitor,
                                                                  const PerformanceSnapshot&) {
    detailView().updateSnapshots(monitor.recentSnapshots(historyLimit));
}

} // namespace tarvello
