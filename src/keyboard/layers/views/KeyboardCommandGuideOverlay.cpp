#include "keyboard/layers/views/KeyboardCommandGuideOverlay.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/layers/views/HintOverlay.h"
#include "keyboard/layers/views/PanelSurface.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/Displays.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/TextLine.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvello {

namespace {

using platform::FontWeight;
using Style = GuidePillContent::Style;

constexpr double pillRadius = 5;
constexpr double keySize = 13;
constexpr double legendSize = 11;
constexpr double separatorAlpha = 0.55;
constexpr double glyphOutlineAlpha = 0.5;
constexpr QSizeF glyphSize(17, 12);
constexpr double glyphBaselineOffset = -1;

platform::DynamicColor textColor(double alpha = 1) {
    auto color = TarvelloPalette::invertedBadgeTextColor();
    color.light.alpha *= alpha;
    color.dark.alpha *= alpha;
    return color;
}

platform::TextLine line(const std::string& text, double size, FontWeight weight, double alpha = 1) {
    return platform::TextLine(
        {QString::fromStdString(text), platform::systemFont(size, weight), textColor(alpha)});
}

// The content as runs of text, then the glyph when there is one.
struct ContentRuns {
    std::vector<platform::TextLine> lines;
    std::optional<TileGlyph> glyph;

    double width() const {
        double total = glyph ? glyphSize.width() : 0;
        for (const auto& run : lines) {
            total += run.typographicWidth();
        }
        return total;
    }
};

ContentRuns runsOf(const GuidePillContent& content) {
    ContentRuns runs;
    switch (content.style) {
    case Style::key:
        runs.lines.push_back(line(content.text, keySize, FontWeight::semibold));
        break;
    case Style::label:
        runs.lines.push_back(line(content.text, content.fontSize, FontWeight::medium));
        break;
    case Style::tileKey:
        runs.lines.push_back(line(content.text, keySize, FontWeight::semibold));
        if (content.glyph) {
            runs.lines.push_back(line("\u2009", keySize, FontWeight::semibold));
            runs.glyph = content.glyph;
        }
        break;
    case Style::legend:
        for (std::size_t index = 0; index < content.legend.size(); ++index) {
            if (index > 0) {
                runs.lines.push_back(
                    line("  ·  ", legendSize, FontWeight::regular, separatorAlpha));
            }
            runs.lines.push_back(line(content.legend[index].first, legendSize, FontWeight::bold));
            runs.lines.push_back(
                line(" " + content.legend[index].second, legendSize, FontWeight::regular));
        }
        break;
    }
    return runs;
}

// The glyph's 17 by 12 icon with its top left corner at `origin`.
void drawTileGlyph(QPainter& painter, TileGlyph glyph, QPointF origin) {
    QRectF bounds(origin, glyphSize);
    QPainterPath outline;
    outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.strokePath(outline, QPen(platform::layerQColor(textColor(glyphOutlineAlpha)), 1));
    auto inner = bounds.adjusted(1.5, 1.5, -1.5, -1.5);
    auto region = tileGlyphRegion(glyph);
    QRectF tile(inner.left() + region.x * inner.width(), inner.top() + region.y * inner.height(),
                region.width * inner.width(), region.height * inner.height());
    QPainterPath fill;
    fill.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
    painter.fillPath(fill, platform::layerQColor(textColor()));
}

void drawContent(QPainter& painter, const GuidePillContent& content, const QRectF& pill) {
    auto runs = runsOf(content);
    double capHeight = runs.lines.empty() ? 0 : runs.lines.front().capHeight();
    double x = pill.center().x() - runs.width() / 2;
    double baseline = pill.center().y() + capHeight / 2;
    for (const auto& run : runs.lines) {
        run.draw(painter, QPointF(x, baseline));
        x += run.typographicWidth();
    }
    if (runs.glyph) {
        double top = baseline - glyphBaselineOffset - glyphSize.height();
        drawTileGlyph(painter, *runs.glyph, QPointF(x, top));
    }
}

} // namespace

GuideContentView::GuideContentView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
}

void GuideContentView::setPills(std::vector<GuidePill> pills, platform::ScreenPoint screenOrigin) {
    pills_ = std::move(pills);
    screenOrigin_ = screenOrigin;
    update();
}

std::vector<platform::ScreenRect> GuideContentView::visiblePillFrames() const {
    platform::ScreenRect bounds{0, 0, static_cast<double>(width()), static_cast<double>(height())};
    std::vector<platform::ScreenRect> frames;
    for (const auto& pill : pills_) {
        platform::ScreenRect local{pill.frame.x - screenOrigin_.x, pill.frame.y - screenOrigin_.y,
                                   pill.frame.width, pill.frame.height};
        if (local.intersectionArea(bounds) > 0) {
            frames.push_back(local);
        }
    }
    return frames;
}

double GuideContentView::measure(const GuidePillContent& content) {
    return runsOf(content).width();
}

void GuideContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    platform::performAsCurrentDrawingAppearance(TarvelloSettings::resolvedAppearance(), [&] {
        const auto fill = platform::layerQColor(TarvelloPalette::invertedBadgeFillColor());
        for (const auto& pill : pills_) {
            // Bottom-left screen coordinates to this view's top-left ones.
            QRectF r(pill.frame.x - screenOrigin_.x,
                     height() - (pill.frame.maxY() - screenOrigin_.y), pill.frame.width,
                     pill.frame.height);
            if (!r.intersects(QRectF(rect()))) {
                continue;
            }
            QPainterPath path;
            path.addRoundedRect(r, pillRadius, pillRadius);
            painter.fillPath(path, fill);
            drawContent(painter, pill.content, r);
        }
    });
}

void GuideContentView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    redrawOnAppearanceChange(*this, *event);
}

KeyboardCommandGuideOverlay::KeyboardCommandGuideOverlay() = default;

KeyboardCommandGuideOverlay::~KeyboardCommandGuideOverlay() = default;

void KeyboardCommandGuideOverlay::ensureScreenPanels(std::size_t count) {
    while (screenPanels_.size() < count) {
        ScreenPanel made{HintOverlay::makeOverlayPanel("TarvelloCommandGuidePanel"), nullptr};
        made.view = new GuideContentView(made.panel.get());
        screenPanels_.push_back(std::move(made));
    }
}

void KeyboardCommandGuideOverlay::show(const KeyboardLayerServices::CommandGuideRequest& request) {
    TARVELLO_CHECK_MAIN_THREAD();
    const auto displays = platform::Displays::screens();
    auto pills = commandGuidePills(request, displays, GuideContentView::measure);
    ensureScreenPanels(displays.size());
    for (std::size_t index = 0; index < displays.size(); ++index) {
        const auto& display = displays[index];
        auto& entry = screenPanels_[index];
        entry.panel->setGeometry(platform::QtDisplays::toolkitRect(display.frame));
        entry.view->setGeometry(0, 0, static_cast<int>(display.frame.width),
                                static_cast<int>(display.frame.height));
        entry.view->setPills(pills, display.frame.origin());
        entry.panel->show();
        entry.panel->raise();
    }
    for (std::size_t index = displays.size(); index < screenPanels_.size(); ++index) {
        screenPanels_[index].panel->hide();
    }
    isVisible_ = true;
}

void KeyboardCommandGuideOverlay::hide() {
    TARVELLO_CHECK_MAIN_THREAD();
    for (auto& entry : screenPanels_) {
        entry.panel->hide();
    }
    isVisible_ = false;
}

} // namespace tarvello
