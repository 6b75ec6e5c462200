#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/SymbolImage.h"

#include <QWidget>

#include <optional>

namespace tarvello {

// A symbol drawn in one tint, scaled proportionally up or down to the view; empty without one.
class SymbolView final : public QWidget {
    Q_OBJECT

public:
    explicit SymbolView(QWidget* parent = nullptr);

    const std::optional<platform::SymbolImage>& symbol() const { return symbol_; }
    void setSymbol(std::optional<platform::SymbolImage> symbol);
    const platform::RGBAColor& tint() const { return tint_; }
    void setTint(platform::RGBAColor tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<platform::SymbolImage> symbol_;
    platform::RGBAColor tint_;
};

} // namespace tarvello
