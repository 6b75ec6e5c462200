#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/Fonts.h"

#include <QWidget>

#include <memory>
#include <optional>

class QTextLayout;

namespace tarvello {

// One line of text in a dynamic colour, shortened with an ellipsis when it does not fit. Its
// size hint is the whole text. Main thread.
class LauncherTextLabel final : public QWidget {
public:
    enum class Truncation { tail, middle };

    LauncherTextLabel(platform::FontSpec font, Qt::Alignment alignment, Truncation truncation,
                      QWidget* parent = nullptr);
    ~LauncherTextLabel() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    const platform::DynamicColor& textColor() const { return color_; }
    void setTextColor(const platform::DynamicColor& color);
    const platform::FontSpec& fontSpec() const { return font_; }
    // The text as drawn in the current width.
    QString displayedText() const;

    // The height of one line in its font, whatever the text: nothing is measured.
    int lineHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A text wider than `width` goes on as many lines as it needs, broken between words, instead
    // of being cut short.
    void setWrapsLines(bool wraps);
    // The size the text takes within `width`: one line, or more when it wraps.
    QSize sizeWithin(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    platform::FontSpec font_;
    Qt::Alignment alignment_;
    Truncation truncation_;
    bool wrapsLines_ = false;
    QString text_;
    platform::DynamicColor color_;
    // Measuring a text shapes it: done once for each text and font.
    mutable std::optional<double> textWidth_;
    // The text as drawn, shaped once for each text, font and width and kept for later paints.
    mutable std::unique_ptr<QTextLayout> laidOut_;
    mutable int laidOutWidth_ = -1;
    double textWidth() const;
    bool isWrapped() const;
    const QTextLayout& laidOut() const;
    void forgetMeasures();
};

} // namespace tarvello
