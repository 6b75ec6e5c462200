#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TextLine.h"

#include <QString>
#include <QWidget>

namespace tarvello {

// The one-line label of the detail views: one font, one colour (resolved under the
// label's appearance when drawn), cut at the tail with an ellipsis or clipped when it does not
// fit. Its size hint is the text's own size; how willingly it gives up width or takes more
// follows the two priorities, as the views' layouts expect.
class TarvelloLabel final : public QWidget {
    Q_OBJECT

public:
    enum class LineBreak { truncateTail, clip };

    // Below this a priority lets the layout shrink (compression resistance) or stretch
    // (hugging) the label.
    static constexpr int requiredPriority = 750;

    TarvelloLabel(const QString& text, platform::FontSpec font, platform::DynamicColor color,
                  QWidget* parent = nullptr);

    const QString& text() const { return line_.attributedText().text; }
    void setText(const QString& text);
    const platform::FontSpec& fontSpec() const { return *line_.attributedText().font; }
    void setFontSpec(platform::FontSpec font);
    const platform::DynamicColor& textColor() const { return line_.attributedText().color; }
    void setTextColor(platform::DynamicColor color);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    LineBreak lineBreak() const { return lineBreak_; }
    void setLineBreak(LineBreak lineBreak);

    int horizontalCompressionResistance() const { return compressionResistance_; }
    void setHorizontalCompressionResistance(int priority);
    int horizontalHugging() const { return hugging_; }
    void setHorizontalHugging(int priority);

    // The text's own width and line height, in points.
    double textWidth() const { return line_.typographicWidth(); }
    // What the label shows at its width: the text, or the text cut with an ellipsis.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setAttributedText(platform::AttributedText text);
    void applySizePolicy();

    platform::TextLine line_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    LineBreak lineBreak_ = LineBreak::truncateTail;
    int compressionResistance_ = 250;
    int hugging_ = 250;
};

// The text of `line` cut at the tail with an ellipsis so that it fits `width` points; the whole
// text when it fits.
QString tailTruncatedText(const platform::TextLine& line, double width);

// The detail views' label: one line, cut at the tail, horizontal compression resistance
// 250. Callers set alignment and other priorities afterwards.
TarvelloLabel* makeTarvelloLabel(const QString& text, platform::FontSpec font,
                                 platform::DynamicColor color, QWidget* parent = nullptr);

} // namespace tarvello
