#pragma once

#include "foundation/views/PassivePanelButton.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvello {

// The bar's Stash button until the Stash arrives: its tray symbol in the trailing square, and
// the fields and calls the bar and the detail panel host use. Main thread.
class StashButtonStandIn final : public PassivePanelButton {
    Q_OBJECT

public:
    explicit StashButtonStandIn(QWidget* parent = nullptr);

    std::optional<std::uint32_t> displayID;
    // Set by the detail panel host while the Stash detail shows from this button.
    bool isDetailPresented = false;
    // Called when the Stash's items change.
    std::function<void()> itemsDidChangeHandler;

    bool isStashEnabled() const { return isStashEnabled_; }
    // Off: no detail mark either.
    void setStashEnabled(bool enabled);
    void refreshAppearance() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isStashEnabled_ = false;
};

} // namespace tarvello
