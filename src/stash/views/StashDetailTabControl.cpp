#include "stash/views/StashDetailTabControl.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/views/SegmentButton.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/SymbolImage.h"

#include <QPainter>

#include <optional>

namespace tarvello {

namespace {

class SymbolSegment final : public SegmentButton {
public:
    SymbolSegment(const char* symbol, QWidget* parent)
        : SegmentButton(parent),
          symbol_(platform::SymbolImage::named(symbol, 12, platform::FontWeight::semibold)) {}

protected:
    void paintContent(QPainter& painter, const QRectF& bounds, const QColor& color) override {
        if (symbol_) {
            constexpr double side = 15;
            symbol_->draw(
                painter,
                QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side),
                color);
        }
    }

private:
    std::optional<platform::SymbolImage> symbol_;
};

} // namespace

StashDetailTabControl::StashDetailTabControl(std::function<void(StashDetailTab)> changed,
                                             QWidget* parent)
    : CapsuleTabControl(
          {44, TarvelloPalette::sectionBackgroundColor(), TarvelloPalette::borderColor()},
          [changed = std::move(changed)](int index) {
              if (changed) {
                  changed(static_cast<StashDetailTab>(index));
              }
          },
          parent) {
    addSegment(new SymbolSegment("tray.full", this), "Stash");
    addSegment(new SymbolSegment("doc.on.clipboard", this), "Clipboard");
    addSegment(new SymbolSegment("note.text", this), "Notes");
}

} // namespace tarvello
