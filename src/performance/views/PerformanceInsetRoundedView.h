#pragma once

#include "foundation/views/InsetRoundedView.h"

namespace tarvello {

// The base of every performance card, list and row. Colours are resolved again on appearance
// changes (`PerformanceAppearanceRefreshable`). Cards use radius 14, rows 10.
class PerformanceInsetRoundedView : public InsetRoundedView {
public:
    explicit PerformanceInsetRoundedView(QWidget* parent = nullptr) : InsetRoundedView(parent) {
        setCornerRadius(14);
    }
};

} // namespace tarvello
