#pragma once

#include "keyboard/layers/HintLabelLayout.h"

#include <QPainter>
#include <QWidget>

#include <cstddef>
#include <string>

namespace tarvello {

// One hint label: the upper-cased letters on a rounded fill, the typed prefix dimmed, the
// role's symbol before them. Main thread.
class HintLabelView final : public QWidget {
public:
    explicit HintLabelView(QWidget* parent = nullptr);

    void configure(const std::string& label, const HintControlAppearance& appearance);
    const std::string& label() const { return label_; }
    const HintControlAppearance& controlAppearance() const { return appearance_; }
    int typedPrefixLength() const { return typedPrefixLength_; }
    // Kept within the label's length; redraws only on a change.
    void setTypedPrefixLength(int length);

    // The width of the upper-cased text in the label font.
    static double textWidth(const std::string& label);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Everything a label's pixels depend on.
    struct LabelLook {
        std::string label;
        int typedPrefixLength = 0;
        int fill = 0;
        std::string symbolName;
        int width = 0;
        int height = 0;
        double pixelRatio = 1;
        int appearance = 0;
        auto operator<=>(const LabelLook&) const = default;
    };
    static constexpr std::size_t drawnLabelLookLimit = 1024;

    void drawLabel(QPainter& painter) const;

    std::string label_;
    HintControlAppearance appearance_;
    int typedPrefixLength_ = 0;
};

// The pill that names the hint range ("Hint range 2/3"); never hit by the pointer.
class HintDisplayRangeStatusView final : public QWidget {
public:
    explicit HintDisplayRangeStatusView(QWidget* parent = nullptr);

    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    static double textWidth(const std::string& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::string text_;
};

} // namespace tarvello
