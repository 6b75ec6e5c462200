#include "platform/x11/X11AtSpiScrollBar.h"

#include "platform/atspi/AtSpiScrollBars.h"

namespace tarvello::platform {

namespace {

// A scroll that waits this long on its application has stopped being smooth anyway; an
// application that answers later is asked again at the gesture's next step.
constexpr double scrollTimeout = 1.0;

class AtSpiScrollBar final : public X11ScrollBar {
public:
    AtSpiScrollBar(std::shared_ptr<AtSpiBus> bus, AtSpiReference bar)
        : bus_(std::move(bus)), bar_(std::move(bar)) {}

    std::optional<Range> range() override {
        auto read = readAtSpiScrollRange(*bus_, bar_, scrollTimeout);
        return read ? std::optional(Range{read->current, read->minimum, read->maximum})
                    : std::nullopt;
    }
    bool setValue(double value) override {
        setAtSpiScrollValue(*bus_, bar_, value);
        return true;
    }

private:
    std::shared_ptr<AtSpiBus> bus_;
    AtSpiReference bar_;
};

} // namespace

X11ScrollArea x11ScrollAreaAt(const std::shared_ptr<AtSpiBus>& bus, int processIdentifier,
                              DesktopPoint rootPixel) {
    if (!bus) {
        return {};
    }
    auto bars = atSpiScrollBarsAt(*bus, processIdentifier, rootPixel, scrollTimeout);
    X11ScrollArea area;
    area.answered = bars.answered;
    area.onBus = bars.onBus;
    auto either = bars.vertical ? bars.vertical : bars.horizontal;
    if (!either) {
        return area;
    }
    area.key = either->bus + either->path;
    if (bars.vertical) {
        area.vertical = std::make_shared<AtSpiScrollBar>(bus, *bars.vertical);
    }
    if (bars.horizontal) {
        area.horizontal = std::make_shared<AtSpiScrollBar>(bus, *bars.horizontal);
    }
    return area;
}

} // namespace tarvello::platform
