#include "clock/views/ClockDetailTabControl.h"

#include "clock/ClockDetailPalette.h"
#include "foundation/views/TextSegment.h"
#include "platform/ui/Fonts.h"

namespace tarvello {

ClockDetailTabControl::ClockDetailTabControl(std::function<void(ClockDetailTab)> changed,
                                             QWidget* parent)
    : CapsuleTabControl(
          {.segmentWidth = 76,
           .track =
               Track{ClockDetailPalette::sectionBackground(), ClockDetailPalette::controlBorder()}},
          [changed = std::move(changed)](int index) {
              if (changed) {
                  changed(static_cast<ClockDetailTab>(index));
              }
          },
          parent) {
    const auto font = platform::qFont(platform::systemFont(12, platform::FontWeight::semibold));
    int number = 1;
    for (const char* title : {"Day", "Month"}) {
        addSegment(new TextSegment(title, font, this), title, shortcutToolTip(title, number++));
    }
}

} // namespace tarvello
