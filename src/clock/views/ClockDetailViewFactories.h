#pragma once

#include "clock/ClockDetailLaunchTarget.h"
#include "clock/views/ClockDetailActionButton.h"
#include "foundation/views/InsetRoundedView.h"
#include "foundation/views/TarvelloLabel.h"
#include "platform/core/Appearance.h"
#include "platform/ui/Fonts.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

// The labels, pills, buttons and cards the clock's cards share.
namespace tarvello {

class SymbolView;

// One line, cut at the tail, the first to give up width.
TarvelloLabel* makeClockDetailLabel(const std::string& text, platform::FontSpec font,
                                    platform::DynamicColor color);
// The pills resolve their colours for the appearance of `owner`, the card they go into (which
// builds them anew when its appearance changes).
// A label in the colour on a faint fill of it (radius 10).
InsetRoundedView* makeClockDetailTintedPill(const std::string& text,
                                            const platform::DynamicColor& color,
                                            const QWidget& owner);
// A value in equal-width digits on a solid fill (radius 11), outlined in the fill at 0.22.
InsetRoundedView* makeClockDetailValuePill(const std::string& text,
                                           const platform::DynamicColor& fill,
                                           const platform::DynamicColor& textColor,
                                           const QWidget& owner);
// A titled button tinted with the colour, 24 high.
ClockDetailActionButton* makeClockDetailActionButton(const std::string& title,
                                                     const platform::DynamicColor& tint,
                                                     ClockDetailActionButton::Handler handler);
// A symbol button on the section fill; the caller sizes it and sets its tool tip.
ClockDetailActionButton* makeClockDetailIconButton(const std::string& symbolName,
                                                   ClockDetailActionButton::Handler handler);
// A clickable card handing the target to the handler, or a plain card when either is missing.
InsetRoundedView*
makeClockDetailTargetCard(const std::optional<ClockDetailLaunchTarget>& target,
                          std::function<void(const ClockDetailLaunchTarget&)> handler);
// A symbol at the point size in semibold, in the tint (resolved under `view`'s appearance).
SymbolView* makeClockDetailSymbolView(const std::string& symbolName, double pointSize,
                                      const platform::DynamicColor& tint, const QWidget& view);

// The card fill and stroke, resolved for the view's current appearance.
void applyClockDetailCardAppearance(InsetRoundedView& view);
// `color` resolved for `view`'s appearance, as the cards store it.
platform::RGBAColor resolvedClockDetailColor(const platform::DynamicColor& color,
                                             const QWidget& view);

} // namespace tarvello
