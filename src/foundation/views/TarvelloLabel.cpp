#include "foundation/views/TarvelloLabel.h"

#include "foundation/views/LineMetrics.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QEvent>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>
#include <optional>

namespace tarvello {

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// Where the text may be cut: after each whole character.
std::vector<qsizetype> cutPositions(const QString& text) {
    std::vector<qsizetype> positions;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1) {
        positions.push_back(finder.position());
    }
    return positions;
}

} // namespace

TarvelloLabel::TarvelloLabel(const QString& text, platform::FontSpec font,
                             platform::DynamicColor color, QWidget* parent)
    : QWidget(parent), line_({text, font, color}) {
    setAttribute(Qt::WA_TranslucentBackground);
    applySizePolicy();
}

void TarvelloLabel::setAttributedText(platform::AttributedText text) {
    auto hint = sizeHint();
    line_ = platform::TextLine(std::move(text));
    // A reading that keeps its width needs no layout: asking for one posts an event that wakes
    // the event loop once more.
    if (sizeHint() != hint) {
        updateGeometry();
    }
    update();
}

void TarvelloLabel::setText(const QString& text) {
    if (text == this->text()) {
        return;
    }
    auto attributed = line_.attributedText();
    attributed.text = text;
    setAttributedText(std::move(attributed));
}

void TarvelloLabel::setFontSpec(platform::FontSpec font) {
    auto attributed = line_.attributedText();
    attributed.font = font;
    setAttributedText(std::move(attributed));
}

void TarvelloLabel::setTextColor(platform::DynamicColor color) {
    auto attributed = line_.attributedText();
    attributed.color = color;
    line_ = platform::TextLine(std::move(attributed));
    update();
}

void TarvelloLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TarvelloLabel::setLineBreak(LineBreak lineBreak) {
    lineBreak_ = lineBreak;
    update();
}

void TarvelloLabel::setHorizontalCompressionResistance(int priority) {
    compressionResistance_ = priority;
    applySizePolicy();
}

void TarvelloLabel::setHorizontalHugging(int priority) {
    hugging_ = priority;
    applySizePolicy();
}

void TarvelloLabel::applySizePolicy() {
    auto shrinks = compressionResistance_ < requiredPriority;
    auto grows = hugging_ < requiredPriority;
    auto horizontal = shrinks && grows ? QSizePolicy::Preferred
                      : shrinks        ? QSizePolicy::Maximum
                      : grows          ? QSizePolicy::Minimum
                                       : QSizePolicy::Fixed;
    setSizePolicy(horizontal, QSizePolicy::Fixed);
    updateGeometry();
}

QSize TarvelloLabel::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(textWidth())),
                 static_cast<int>(std::ceil(lineMetrics(fontSpec()).height())));
}

QSize TarvelloLabel::minimumSizeHint() const {
    auto hint = sizeHint();
    if (compressionResistance_ < requiredPriority) {
        hint.setWidth(0);
    }
    return hint;
}

QString TarvelloLabel::displayedText() const {
    if (lineBreak_ == LineBreak::clip) {
        return text();
    }
    return tailTruncatedText(line_, width());
}

void TarvelloLabel::paintEvent(QPaintEvent*) {
    auto shown = displayedText();
    // The whole text is already laid out; only a cut one is laid out here.
    std::optional<platform::TextLine> cut;
    if (shown != text()) {
        auto attributed = line_.attributedText();
        attributed.text = shown;
        cut.emplace(std::move(attributed));
    }
    const auto& line = cut ? *cut : line_;
    auto metrics = lineMetrics(fontSpec());
    double x = 0;
    if (alignment_ & Qt::AlignRight) {
        x = width() - line.typographicWidth();
    } else if (alignment_ & Qt::AlignHCenter) {
        x = (width() - line.typographicWidth()) / 2;
    }
    auto baseline = (height() - metrics.height()) / 2 + metrics.ascent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    platform::performAsCurrentDrawingAppearance(platform::widgetAppearance(*this),
                                                [&] { line.draw(painter, QPointF(x, baseline)); });
}

void TarvelloLabel::changeEvent(QEvent* event) {
    // A new palette is how a window's appearance reaches its views.
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

QString tailTruncatedText(const platform::TextLine& line, double width) {
    const auto& text = line.attributedText().text;
    if (line.typographicWidth() <= width) {
        return text;
    }
    auto fits = [&](qsizetype length) {
        auto attributed = line.attributedText();
        attributed.text = text.left(length).trimmed() + ellipsis;
        return platform::TextLine(attributed).typographicWidth() <= width;
    };
    auto cuts = cutPositions(text);
    qsizetype kept = 0;
    // The longest cut that fits; width grows with length.
    std::size_t low = 0;
    std::size_t high = cuts.size();
    while (low < high) {
        auto middle = (low + high) / 2;
        if (fits(cuts[middle])) {
            kept = cuts[middle];
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return kept == 0 ? ellipsis : text.left(kept).trimmed() + ellipsis;
}

TarvelloLabel* makeTarvelloLabel(const QString& text, platform::FontSpec font,
                                 platform::DynamicColor color, QWidget* parent) {
    auto* label = new TarvelloLabel(text, font, color, parent);
    label->setLineBreak(TarvelloLabel::LineBreak::truncateTail);
    label->setHorizontalCompressionResistance(250);
    return label;
}

} // namespace tarvello
