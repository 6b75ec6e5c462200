#pragma once

#include "foundation/views/PassivePanelButton.h"
#include "platform/core/Appearance.h"

#include <QColor>

#include <functional>
#include <optional>
#include <string>

namespace tarvello {

// One result of element search: the role's glyph and the element's text on a rounded chip,
// inverted while selected. A press and a release inside it make a click. Main thread.
class ElementSearchChip final : public PassivePanelButton {
    Q_OBJECT

public:
    static constexpr double chipHeight = 26;
    static constexpr double maximumWidth = 220;
    static constexpr double glyphLeading = 8;
    static constexpr double glyphHeight = 13;
    static constexpr double labelTrailing = 9;

    explicit ElementSearchChip(QWidget* parent = nullptr);

    // The text (also the tool tip) and the role's glyph and accent colour.
    void configure(const std::string& text, const std::string& role);
    const std::string& text() const { return text_; }
    bool hasGlyph() const { return symbolName_.has_value(); }
    double glyphWidth() const { return hasGlyph() ? 14 : 0; }
    double labelLeading() const { return hasGlyph() ? 5 : 1; }
    // Where the text starts.
    double labelX() const { return glyphLeading + glyphWidth() + labelLeading(); }

    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected);

    // The chip's colours under `appearance`.
    QColor fillColor(platform::Appearance appearance) const;
    QColor labelColor(platform::Appearance appearance) const;
    QColor glyphTint(platform::Appearance appearance) const;

    QSize sizeHint() const override;

    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::string text_;
    std::optional<std::string> symbolName_;
    platform::DynamicColor accentColor_;
    bool isSelected_ = false;
};

} // namespace tarvello
