#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/SymbolImage.h"

#include <QAbstractButton>

#include <optional>

namespace tarvello {

// A borderless button that shows only a symbol, in a tint, over a clear background. Clicking it
// never takes the keyboard focus. Main thread.
class LauncherSymbolButton final : public QAbstractButton {
public:
    explicit LauncherSymbolButton(QWidget* parent = nullptr);

    const std::optional<platform::SymbolImage>& symbol() const { return symbol_; }
    // None shows no image; the button keeps its other properties.
    void setSymbol(std::optional<platform::SymbolImage> symbol);
    const platform::DynamicColor& contentTint() const { return tint_; }
    void setContentTint(const platform::DynamicColor& tint);
    double alphaValue() const { return alpha_; }
    void setAlphaValue(double alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<platform::SymbolImage> symbol_;
    platform::DynamicColor tint_;
    double alpha_ = 1;
};

} // namespace tarvello
