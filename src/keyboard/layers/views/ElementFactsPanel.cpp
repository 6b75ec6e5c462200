#include "keyboard/layers/views/ElementFactsPanel.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/views/HintOverlay.h"
#include "keyboard/layers/views/PanelSurface.h"
#include "platform/core/ApplicationAppearance.h"
#include "platform/desktop/Displays.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtDisplays.h"
#include "platform/ui/TranslucentWindowShaper.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarvello {

namespace {

constexpr int labelWidth = 340;

// The panel's rounded, tinted background.
class InspectorBackground final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // A glass tint left unblended would be cut away whole, leaving the text bare over the
        // application.
        paintRoundedSurface(*this, 8,
                            platform::TranslucentWindowShaper::windowsAreCut()
                                ? TarvelloPalette::hoverTitleBackgroundColor()
                                : TarvelloPalette::glassTintColor());
    }
};

} // namespace

ElementFactsPanel::ElementFactsPanel() : panel_(std::make_unique<InspectorBackground>()) {
    auto flags = HintOverlay::makeOverlayPanel("TarvelloElementFactsPanel")->windowFlags();
    panel_->setWindowFlags(flags);
    panel_->setObjectName("TarvelloElementFactsPanel");
    panel_->setAttribute(Qt::WA_TranslucentBackground);
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_ = new QLabel(panel_.get());
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    label_->setFont(platform::qFont(platform::monospacedSystemFont(11)));
}

ElementFactsPanel::~ElementFactsPanel() = default;

void ElementFactsPanel::show(const std::string& text, platform::ScreenPoint pointer) {
    label_->setText(QString::fromStdString(text));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText,
                     platform::resolvedQColor(TarvelloPalette::labelColor(),
                                              TarvelloSettings::resolvedAppearance()));
    label_->setPalette(palette);
    const double height = std::ceil(label_->heightForWidth(labelWidth)) + 20;

    std::optional<platform::ScreenRect> visible;
    const auto displays = platform::Displays::screens();
    for (const auto& display : displays) {
        if (display.frame.contains(pointer)) {
            visible = display.visibleFrame;
            break;
        }
    }
    if (!visible && !displays.empty()) {
        visible = displays.front().visibleFrame;
    }
    const auto frame = inspectorPanelFrame(pointer, height, visible);
    if (auto primaryHeight = primaryScreenHeight()) {
        panel_->setGeometry(
            platform::QtDisplays::toolkitRect(platform::toDesktopSpace(frame, *primaryHeight)));
    }
    label_->setGeometry(10, 10, labelWidth, int(height) - 20);
    panel_->show();
    panel_->raise();
}

void ElementFactsPanel::orderOut() {
    panel_->hide();
}

} // namespace tarvello
