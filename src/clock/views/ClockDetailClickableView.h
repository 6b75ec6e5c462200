#pragma once

#include "foundation/views/InsetRoundedView.h"

#include <functional>

namespace tarvello {

// A rounded card that acts on every press (a double click acts twice), shows the pointing hand
// and never takes the keyboard. The press does not reach the views below.
class ClockDetailClickableView final : public InsetRoundedView {
    Q_OBJECT

public:
    using Handler = std::function<void(ClockDetailClickableView&)>;

    explicit ClockDetailClickableView(Handler clickHandler, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Handler clickHandler_;
};

} // namespace tarvello
