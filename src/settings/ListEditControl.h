#pragma once

#include <QWidget>

#include <functional>
#include <string_view>

class QToolButton;

namespace tarvello {

// The "+" and "−" pair under a settings list: two momentary segments, 24 points wide each,
// that act at once and keep no selection.
class ListEditControl final : public QWidget {
public:
    static constexpr int segmentWidth = 24;
    static constexpr int controlHeight = 22;

    ListEditControl(std::string_view addDescription, std::string_view removeDescription,
                    QWidget* parent = nullptr);

    QToolButton& addButton() { return *add_; }
    QToolButton& removeButton() { return *remove_; }
    void setRemoveEnabled(bool enabled);
    // Tints the symbols for the window's current appearance.
    void refreshAppearance();

    // The segment pressed: 0 add, 1 remove.
    std::function<void(int segment)> onAction;

    QSize sizeHint() const override { return {2 * segmentWidth, controlHeight}; }

private:
    QToolButton* add_ = nullptr;
    QToolButton* remove_ = nullptr;
};

} // namespace tarvello
