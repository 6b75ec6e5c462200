#include "clock/views/ClockDetailViewFactories.h"

#include "clock/ClockDetailPalette.h"
#include "clock/views/ClockDetailClickableView.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/SymbolView.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QBoxLayout>

namespace tarvello {

namespace {

using platform::withAlphaComponent;
namespace Palette = ClockDetailPalette;

InsetRoundedView* makePill(const std::string& text, platform::FontSpec font,
                           const platform::DynamicColor& textColor, double radius,
                           QMargins margins) {
    auto* pill = new InsetRoundedView;
    pill->setCornerRadius(radius);
    pill->setStrokeInset(1);
    auto* label = makeClockDetailLabel(text, font, textColor);
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(margins);
    layout->addWidget(label);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

} // namespace

TarvelloLabel* makeClockDetailLabel(const std::string& text, platform::FontSpec font,
                                    platform::DynamicColor color) {
    return makeTarvelloLabel(QString::fromStdString(text), font, color);
}

InsetRoundedView* makeClockDetailTintedPill(const std::string& text,
                                            const platform::DynamicColor& color,
                                            const QWidget& owner) {
    auto* pill = makePill(text, platform::systemFont(11, platform::FontWeight::semibold), color, 10,
                          QMargins(9, 4, 9, 4));
    pill->setFillColor(resolvedClockDetailColor(withAlphaComponent(color, 0.14), owner));
    pill->setStrokeColor(resolvedClockDetailColor(withAlphaComponent(color, 0.34), owner));
    return pill;
}

InsetRoundedView* makeClockDetailValuePill(const std::string& text,
                                           const platform::DynamicColor& fill,
                                           const platform::DynamicColor& textColor,
                                           const QWidget& owner) {
    auto* pill =
        makePill(text, platform::monospacedDigitSystemFont(12, platform::FontWeight::semibold),
                 textColor, 11, QMargins(10, 6, 10, 6));
    auto resolvedFill = resolvedClockDetailColor(fill, owner);
    pill->setFillColor(resolvedFill);
    resolvedFill.alpha *= 0.22;
    pill->setStrokeColor(resolvedFill);
    return pill;
}

ClockDetailActionButton* makeClockDetailActionButton(const std::string& title,
                                                     const platform::DynamicColor& tint,
                                                     ClockDetailActionButton::Handler handler) {
    auto* button = new ClockDetailActionButton(std::move(handler));
    button->setText(QString::fromStdString(title));
    button->setLook(withAlphaComponent(tint, 0.14), withAlphaComponent(tint, 0.34), tint, 10);
    button->setFixedHeight(24);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

ClockDetailActionButton* makeClockDetailIconButton(const std::string& symbolName,
                                                   ClockDetailActionButton::Handler handler) {
    auto* button = new ClockDetailActionButton(std::move(handler));
    button->setLook(Palette::sectionBackground(), Palette::controlBorder(),
                    Palette::secondaryText(), 9);
    button->setSymbolName(symbolName, 9);
    return button;
}

InsetRoundedView*
makeClockDetailTargetCard(const std::optional<ClockDetailLaunchTarget>& target,
                          std::function<void(const ClockDetailLaunchTarget&)> handler) {
    if (target && handler) {
        return new ClockDetailClickableView([target = *target, handler = std::move(handler)](
                                                ClockDetailClickableView&) { handler(target); });
    }
    return new InsetRoundedView;
}

SymbolView* makeClockDetailSymbolView(const std::string& symbolName, double pointSize,
                                      const platform::DynamicColor& tint, const QWidget& view) {
    auto* symbolView = new SymbolView;
    symbolView->setSymbol(
        platform::SymbolImage::named(symbolName, pointSize, platform::FontWeight::semibold));
    symbolView->setTint(resolvedClockDetailColor(tint, view));
    return symbolView;
}

void applyClockDetailCardAppearance(InsetRoundedView& view) {
    view.setFillColor(resolvedClockDetailColor(Palette::cardFill(), view));
    view.setStrokeColor(resolvedClockDetailColor(Palette::cardStroke(), view));
}

platform::RGBAColor resolvedClockDetailColor(const platform::DynamicColor& color,
                                             const QWidget& view) {
    return TarvelloSettings::resolvedCGColor(color, platform::widgetAppearance(view));
}

} // namespace tarvello
