#include "bar/SpaceItemHoverTitleController.h"

#include "bar/model/HoverTitleGeometry.h"
#include "foundation/TarvelloPalette.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/WindowServer.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/QtDisplays.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvello {

QStringList hoverTitleLines(const QString& text, const QFont& font, double width,
                            int maximumLineCount) {
    // A line break in the title (the Launcher's tip puts the shortcut under the command)
    // starts a new line; the text layout breaks only at the line separator.
    QString title = text;
    title.replace(QStringLiteral("\r\n"), QChar(QChar::LineSeparator));
    title.replace(QChar('\n'), QChar(QChar::LineSeparator));
    title.replace(QChar('\r'), QChar(QChar::LineSeparator));
    QTextLayout layout(title, font);
    QTextOption option;
    // A word longer than the line breaks between its characters rather than running off.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QFontMetricsF metrics(font);
    QStringList lines;
    layout.beginLayout();
    for (int index = 0; index < std::max(maximumLineCount, 1); ++index) {
        auto line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        if (index + 1 < maximumLineCount) {
            lines.push_back(title.mid(line.textStart(), line.textLength()).trimmed());
            continue;
        }
        // The last allowed line takes the rest of the text and ends in an ellipsis when cut.
        auto rest = title.mid(line.textStart()).simplified();
        lines.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
    }
    layout.endLayout();
    return lines;
}

class SpaceItemHoverTitleController::ContentView final : public QWidget {
public:
    ContentView(int maximumLineCount, platform::FontWeight weight)
        : titleFont(platform::qFont(platform::systemFont(titlePointSize, weight))),
          maximumLineCount(std::max(maximumLineCount, 1)) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    QFont titleFont;
    int maximumLineCount;
    QString titleStorage;
    double maximumTextWidth = HoverTitleGeometry::maximumTextWidthLimit;

    double lineHeight() const {
        QFontMetricsF metrics(titleFont);
        return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    }

    QSize fittingSize() const {
        QFontMetricsF metrics(titleFont);
        auto lines = hoverTitleLines(titleStorage, titleFont, maximumTextWidth, maximumLineCount);
        double width = 0;
        for (const auto& line : lines) {
            width = std::max(width, metrics.horizontalAdvance(line));
        }
        auto height = lineHeight() * static_cast<double>(lines.size());
        auto size = HoverTitleGeometry::fittingSize({width, height}, maximumTextWidth, lineHeight(),
                                                    maximumLineCount);
        return {static_cast<int>(size.width), static_cast<int>(size.height)};
    }

    QSize sizeHint() const override { return fittingSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        auto appearance = platform::widgetAppearance(*this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter.fillPath(shape, platform::resolvedQColor(
                                    TarvelloPalette::hoverTitleBackgroundColor(), appearance));
        auto border = TarvelloPalette::isDarkAppearance(appearance)
                          ? QColor::fromRgbF(1, 1, 1, 0.12f)
                          : QColor::fromRgbF(0, 0, 0, 0.16f);
        painter.strokePath(shape, QPen(border, 1));
        painter.setPen(platform::resolvedQColor(TarvelloPalette::labelColor(), appearance));
        painter.setFont(titleFont);
        drawLines(painter, QRectF(rect()).adjusted(10, 6, -10, -6));
    }

private:
    void drawLines(QPainter& painter, const QRectF& area) const {
        double y = area.top();
        auto height = lineHeight();
        // Broken as when the label was sized, so that no line wraps differently.
        for (const auto& line :
             hoverTitleLines(titleStorage, titleFont, maximumTextWidth, maximumLineCount)) {
            painter.drawText(QRectF(area.left(), y, area.width(), height),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += height;
        }
    }
};

SpaceItemHoverTitleController::SpaceItemHoverTitleController(int maximumLineCount,
                                                             platform::FontWeight weight,
                                                             VisibleArea visibleArea)
    : pendingContent_(std::make_unique<ContentView>(maximumLineCount, weight)),
      visibleArea_(std::move(visibleArea)) {
    contentView_ = pendingContent_.get();
}

SpaceItemHoverTitleController::~SpaceItemHoverTitleController() = default;

const QString& SpaceItemHoverTitleController::title() const {
    return contentView_->titleStorage;
}

bool SpaceItemHoverTitleController::isShown() const {
    return panel_ && panel_->isVisible();
}

std::optional<QRect> SpaceItemHoverTitleController::visibleAreaOf(const QWidget& window) const {
    if (visibleArea_) {
        return visibleArea_(window);
    }
    try {
        auto displays = platform::Desktop::current().windowServer().displays();
        auto centre = platform::QtDisplays::desktopRect(window.frameGeometry()).center();
        for (const auto& display : displays) {
            if (display.bounds.contains(centre)) {
                return platform::QtDisplays::toolkitRect(display.visibleFrame);
            }
        }
        if (!displays.empty()) {
            return platform::QtDisplays::toolkitRect(displays.front().visibleFrame);
        }
    } catch (const std::logic_error&) {
        // No desktop: the window's own frame below.
    }
    return std::nullopt;
}

void SpaceItemHoverTitleController::show(const std::optional<std::string>& title, QWidget& source) {
    auto trimmed = title ? QString::fromStdString(*title).trimmed() : QString();
    auto* window = source.window();
    if (trimmed.isEmpty() || !window || window == &source) {
        if (activeSourceView_ == &source) {
            hide();
        }
        return;
    }
    if (!panel_) {
        panel_ = std::make_unique<QWidget>(
            nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        panel_->setObjectName("TarvelloHoverTitle");
        panel_->setAttribute(Qt::WA_ShowWithoutActivating);
        panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        panel_->setAttribute(Qt::WA_TranslucentBackground);
        pendingContent_.release()->setParent(panel_.get());
    }
    activeSourceView_ = &source;
    if (trimmed != contentView_->titleStorage) {
        contentView_->titleStorage = trimmed;
        contentView_->update();
    }
    auto visible = visibleAreaOf(*window).value_or(window->frameGeometry());
    auto textWidth = HoverTitleGeometry::maximumTextWidth(visible.width());
    if (textWidth != contentView_->maximumTextWidth) {
        contentView_->maximumTextWidth = textWidth;
        contentView_->update();
    }
    auto size = contentView_->fittingSize();
    contentView_->setGeometry(0, 0, size.width(), size.height());
    panel_->resize(size);

    auto item = QRect(source.mapToGlobal(QPoint(0, 0)), source.size());
    auto origin = HoverTitleGeometry::panelOrigin(
        {double(item.x()), double(item.y()), double(item.width()), double(item.height())},
        {double(visible.x()), double(visible.y()), double(visible.width()),
         double(visible.height())},
        {double(size.width()), double(size.height())});
    panel_->move(static_cast<int>(origin.x), static_cast<int>(origin.y));
    panel_->show();
    if (parentWindow_ != window) {
        // Follows the item into its window, as a child window above it.
        if (panel_->windowHandle() && window->windowHandle()) {
            panel_->windowHandle()->setTransientParent(window->windowHandle());
        }
        parentWindow_ = window;
    }
    panel_->raise();
}

void SpaceItemHoverTitleController::hide() {
    activeSourceView_ = nullptr;
    if (panel_) {
        if (panel_->windowHandle()) {
            panel_->windowHandle()->setTransientParent(nullptr);
        }
        panel_->hide();
    }
    parentWindow_ = nullptr;
}

} // namespace tarvello
