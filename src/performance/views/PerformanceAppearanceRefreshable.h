#pragma once

namespace tarvello {

// A performance card, list or row whose colours are stored resolved: after an appearance
// change it resolves them again for its current appearance and redraws (itself and its
// drawing subviews). A container refreshes the rows that take part and redraws every row.
class PerformanceAppearanceRefreshable {
public:
    virtual ~PerformanceAppearanceRefreshable() = default;
    virtual void refreshAppearance() = 0;
};

} // namespace tarvello
