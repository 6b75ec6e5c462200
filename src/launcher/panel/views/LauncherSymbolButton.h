#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/SymbolImage.h"

#include <QAbstractButton>

#include <functional>
#include <optional>
#include <vector>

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

// The Apps / Files switch of the Launcher: a capsule of equal segments, each a symbol with its
// own tool tip; the selected one stands out. Main thread.
class LauncherTabControl final : public QWidget {
public:
    struct Segment {
        std::optional<platform::SymbolImage> image;
        QString toolTip;
    };
    static constexpr int segmentWidth = 42;

    explicit LauncherTabControl(QWidget* parent = nullptr);

    void setSegments(std::vector<Segment> segments);
    const std::vector<Segment>& segments() const { return segments_; }
    int selectedSegment() const { return selected_; }
    // Changes nothing else; a click also calls `onChange`.
    void setSelectedSegment(int segment);
    std::function<void()> onChange;
    // The segment under `point`, or -1.
    int segmentAt(QPoint point) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<Segment> segments_;
    int selected_ = -1;
};

} // namespace tarvello
