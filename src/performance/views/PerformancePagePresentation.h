#pragma once

#include "performance/sampling/PerformanceSnapshot.h"

#include <functional>
#include <vector>

class QWidget;

namespace tarvello {

// One built page of the performance detail: its root view, how it takes each new snapshot list
// in place, and how it re-resolves its colours.
struct PerformancePagePresentation {
    QWidget* view = nullptr;
    std::function<void(const std::vector<PerformanceSnapshot>&)> apply;
    std::function<void()> refreshAppearance;
};

} // namespace tarvello
