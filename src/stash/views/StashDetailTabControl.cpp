#include "stash/views/StashDetailTabControl.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/views/SymbolSegment.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SymbolImage.h"

#include <utility>

namespace tarvello {

StashDetailTabControl::StashDetailTabControl(std::function<void(StashDetailTab)> changed,
                                             QWidget* parent)
    : CapsuleTabControl(
          {.segmentWidth = 44,
           .track =
               Track{TarvelloPalette::sectionBackgroundColor(), TarvelloPalette::borderColor()}},
          [changed = std::move(changed)](int index) {
              if (changed) {
                  changed(static_cast<StashDetailTab>(index));
              }
          },
          parent) {
    constexpr double symbolSide = 15;
    const std::pair<const char*, const char*> tabs[] = {
        {"tray.full", "Stash"}, {"doc.on.clipboard", "Clipboard"}, {"note.text", "Notes"}};
    int number = 1;
    for (const auto& [symbol, name] : tabs) {
        addSegment(new SymbolSegment(
                       platform::SymbolImage::named(symbol, 12, platform::FontWeight::semibold),
                       this, symbolSide),
                   name, shortcutToolTip(name, number++));
    }
}

} // namespace tarvello
