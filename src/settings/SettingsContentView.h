#pragma once

#include <QSize>
#include <QWidget>

#include <functional>

namespace tarvello {

// The root view of every settings page: the window's ground colour under the interface style,
// origin at the top left. A click on its empty background ends the editing of a text field.
class SettingsContentView final : public QWidget {
public:
    static constexpr QSize preferencesSize{500, 536};
    static constexpr QSize initialSetupSize{500, 440};

    explicit SettingsContentView(QSize size, QWidget* parent = nullptr);

    // Lays the page's controls out at the view's size; runs at every resize.
    std::function<void()> layoutSubviews;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace tarvello
