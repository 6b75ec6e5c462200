#pragma once

#include "keyboard/layers/ElementInspectorController.h"

#include <QWidget>

#include <memory>

class QLabel;

namespace tarvello {

// The inspector's floating, click-through panel: the facts in a small monospaced text on a
// rounded, tinted background beside the pointer. Main thread.
class ElementFactsPanel final : public ElementInspectorController::Panel {
public:
    ElementFactsPanel();
    ~ElementFactsPanel() override;

    void show(const std::string& text, platform::ScreenPoint pointer) override;
    void orderOut() override;

    QWidget& panel() { return *panel_; }
    QLabel& label() { return *label_; }

private:
    std::unique_ptr<QWidget> panel_;
    QLabel* label_ = nullptr;
};

} // namespace tarvello
