#pragma once

#include "foundation/views/CapsuleTabControl.h"
#include "platform/ui/SymbolImage.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarvello {

// The Apps / Files switch of the Launcher: symbol segments on a capsule track, each with its own
// tool tip; the selected one is a raised capsule. A press on another segment selects it at once.
// Main thread.
class LauncherTabControl final : public CapsuleTabControl {
public:
    struct Segment {
        std::optional<platform::SymbolImage> image;
        QString name;
        QString toolTip;
    };
    static constexpr int segmentWidth = 42;

    LauncherTabControl(std::vector<Segment> segments, QWidget* parent);

    int selectedSegment() const { return selectedIndex(); }
    // Changes nothing else; a press on another segment also calls `onChange`.
    void setSelectedSegment(int segment) { selectIndex(segment); }
    std::function<void()> onChange;
};

} // namespace tarvello
