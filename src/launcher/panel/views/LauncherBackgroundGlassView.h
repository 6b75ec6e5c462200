#pragma once

#include <QWidget>

#include <functional>

namespace tarvello {

// The Launcher panel's glass: a tint painted in the appearance the panel shows, with rounded
// corners and a thin border. It holds the panel's content and tells when its appearance may
// have changed (a new palette or style reached it).
class LauncherBackgroundGlassView final : public QWidget {
public:
    static constexpr double cornerRadius = 20;
    static constexpr double borderWidth = 1;

    explicit LauncherBackgroundGlassView(QWidget* parent = nullptr);

    std::function<void()> onEffectiveAppearanceChange;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvello
