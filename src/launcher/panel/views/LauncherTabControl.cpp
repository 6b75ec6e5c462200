#include "launcher/panel/views/LauncherTabControl.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/views/SymbolSegment.h"

namespace tarvello {

namespace {

CapsuleTabControl::Style launcherTabStyle() {
    namespace P = TarvelloPalette;
    return {.segmentWidth = LauncherTabControl::segmentWidth,
            .track = CapsuleTabControl::Track{P::subtleFillColor(), std::nullopt},
            .selectionFill = {P::hoverTitleBackgroundColor().light, P::raisedFillColor().dark},
            .selectionInset = 2,
            .activation = CapsuleTabControl::Activation::press,
            .pointingHandCursor = false};
}

} // namespace

LauncherTabControl::LauncherTabControl(std::vector<Segment> segments, QWidget* parent)
    : CapsuleTabControl(
          launcherTabStyle(),
          [this](int index) {
              if (index != selectedIndex()) {
                  selectIndex(index);
                  if (onChange) {
                      onChange();
                  }
              }
          },
          parent) {
    for (auto& segment : segments) {
        addSegment(new SymbolSegment(std::move(segment.image), this), segment.name,
                   segment.toolTip);
    }
}

} // namespace tarvello
