#include "keyboard/layers/HintLabelLayout.h"

#include "foundation/TarvelloPalette.h"
#include "keyboard/layers/HintGeometry.h"

#include <algorithm>
#include <cmath>

namespace tarvello {

using platform::ScreenRect;

namespace {

constexpr double minimumClip = 16;
constexpr double columnReach = 14;
constexpr double spacing = 2;
constexpr int maximumMoves = 16;

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return intersection(a, b).has_value();
}

struct Column {
    std::vector<std::size_t> members;
    double x = 0;
    double width = 0;
};

struct Layout {
    const HintLabelLayoutInput& input;
    std::size_t count;
    ScreenRect whole;
    ScreenRect clipBounds;
    std::vector<ScreenRect> initial;
    std::vector<ScreenRect> placed;
    std::vector<bool> isPlaced;

    const ScreenRect& boundsOf(std::size_t index) const {
        return input.isMenuBarExtra[index] ? whole : clipBounds;
    }
    void place(std::size_t index, const ScreenRect& frame) {
        placed[index] = frame;
        isPlaced[index] = true;
    }
};

std::vector<Column> columnsOf(const Layout& layout) {
    std::vector<std::size_t> ordinary;
    for (std::size_t index = 0; index < layout.count; ++index) {
        if (!layout.input.isMenuBarExtra[index]) {
            ordinary.push_back(index);
        }
    }
    std::vector<Column> columns;
    if (ordinary.size() < 3) {
        return columns;
    }
    std::stable_sort(ordinary.begin(), ordinary.end(), [&](auto a, auto b) {
        return layout.initial[a].minX() < layout.initial[b].minX();
    });
    for (std::size_t start = 0; start < ordinary.size();) {
        const double anchor = layout.initial[ordinary[start]].minX();
        std::size_t end = start + 1;
        while (end < ordinary.size() &&
               layout.initial[ordinary[end]].minX() - anchor <= columnReach) {
            ++end;
        }
        if (end - start >= 3) {
            Column column{{ordinary.begin() + start, ordinary.begin() + end}, anchor, 0};
            for (auto index : column.members) {
                column.x = std::min(column.x, layout.initial[index].minX());
                column.width = std::max(column.width, layout.initial[index].width);
            }
            columns.push_back(std::move(column));
        }
        start = end;
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const Column& a, const Column& b) { return a.x < b.x; });
    return columns;
}

void placeColumns(Layout& layout) {
    auto columns = columnsOf(layout);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        auto& column = columns[c];
        if (c > 0) {
            column.x = std::max(column.x, columns[c - 1].x + columns[c - 1].width + spacing);
        }
        std::stable_sort(column.members.begin(), column.members.end(), [&](auto a, auto b) {
            return layout.initial[a].maxY() > layout.initial[b].maxY();
        });
        std::optional<double> previousMinY;
        for (auto index : column.members) {
            auto frame = layout.initial[index];
            frame.x = column.x;
            if (previousMinY && frame.maxY() > *previousMinY - spacing) {
                frame.y = *previousMinY - spacing - frame.height;
            }
            frame = clampHintRect(frame, layout.clipBounds);
            previousMinY = frame.minY();
            layout.place(index, frame);
        }
    }
}

void placeMenuBarRow(Layout& layout) {
    std::vector<std::size_t> extras;
    for (std::size_t index = 0; index < layout.count; ++index) {
        if (layout.input.isMenuBarExtra[index]) {
            extras.push_back(index);
        }
    }
    if (extras.empty()) {
        return;
    }
    double rowY = layout.initial[extras.front()].minY();
    for (auto index : extras) {
        rowY = std::min(rowY, layout.initial[index].minY());
    }
    std::stable_sort(extras.begin(), extras.end(), [&](auto a, auto b) {
        return layout.initial[a].minX() < layout.initial[b].minX();
    });
    std::optional<double> previousMaxX;
    for (auto index : extras) {
        auto frame = layout.initial[index];
        frame.y = rowY;
        if (previousMaxX) {
            frame.x = std::max(frame.x, *previousMaxX + spacing);
        }
        frame = clampHintRect(frame, layout.whole);
        previousMaxX = frame.maxX();
        layout.place(index, frame);
    }
}

bool collides(const Layout& layout, const ScreenRect& frame) {
    const auto grown = insetRect(frame, -1.0, -1.0);
    for (std::size_t index = 0; index < layout.count; ++index) {
        if (layout.isPlaced[index] && overlaps(grown, layout.placed[index])) {
            return true;
        }
    }
    return false;
}

void placeTheRest(Layout& layout, const std::vector<ScreenRect>& frames) {
    for (auto index : hintReadingOrder(frames)) {
        if (layout.isPlaced[index]) {
            continue;
        }
        const auto& bounds = layout.boundsOf(index);
        auto frame = clampHintRect(layout.initial[index], bounds);
        const bool anyPlaced = std::find(layout.isPlaced.begin(), layout.isPlaced.end(), true) !=
                               layout.isPlaced.end();
        for (int moves = 0; anyPlaced && moves < maximumMoves && collides(layout, frame); ++moves) {
            frame.y -= frame.height + spacing;
            if (frame.minY() < bounds.minY()) {
                frame.y = layout.initial[index].y;
                frame.x += frame.width + spacing;
            }
            frame = clampHintRect(frame, bounds);
        }
        layout.place(index, frame);
    }
}

std::size_t displayOf(const std::vector<ScreenRect>& displays, const ScreenRect& frame) {
    for (std::size_t index = 0; index < displays.size(); ++index) {
        if (displays[index].contains(frame.center())) {
            return index;
        }
    }
    for (std::size_t index = 0; index < displays.size(); ++index) {
        if (overlaps(displays[index], frame)) {
            return index;
        }
    }
    return 0;
}

} // namespace

HintControlAppearance HintControlAppearance::forRole(std::string_view role) {
    using enum Fill;
    struct Row {
        std::string_view role;
        Fill fill;
        const char* symbol;
    };
    static constexpr Row table[] = {
        {"AXLink", link, "arrow.up.forward"},
        {"AXTextField", textInput, "character.cursor.ibeam"},
        {"AXTextArea", textInput, "character.cursor.ibeam"},
        {"AXSearchField", textInput, "magnifyingglass"},
        {"AXComboBox", textInput, "chevron.down"},
        {"AXCheckBox", toggle, "checkmark.square"},
        {"AXRadioButton", toggle, "circle.circle"},
        {"AXDisclosureTriangle", toggle, "chevron.right"},
        {"AXPopUpButton", invertedBadge, "chevron.down"},
        {"AXMenuButton", invertedBadge, "chevron.down"},
        {"AXMenuItem", invertedBadge, "chevron.down"},
        {"AXRow", invertedBadge, "line.3.horizontal"},
        {"AXSlider", invertedBadge, "slider.horizontal.3"},
        {"AXIncrementor", invertedBadge, "slider.horizontal.3"},
        {"AXStepper", invertedBadge, "slider.horizontal.3"},
        {"AXButton", invertedBadge, "cursorarrow.click"},
    };
    for (const auto& row : table) {
        if (row.role == role) {
            return {row.fill, std::string(row.symbol)};
        }
    }
    return {};
}

platform::DynamicColor hintControlFillColor(HintControlAppearance::Fill fill) {
    auto fixed = [](int red, int green, int blue) {
        return platform::DynamicColor::fixed({red / 255.0, green / 255.0, blue / 255.0, 1});
    };
    switch (fill) {
    case HintControlAppearance::Fill::link:
        return fixed(24, 95, 165);
    case HintControlAppearance::Fill::textInput:
        return fixed(15, 110, 86);
    case HintControlAppearance::Fill::toggle:
        return fixed(186, 117, 23);
    case HintControlAppearance::Fill::invertedBadge:
        break;
    }
    return TarvelloPalette::invertedBadgeFillColor();
}

platform::Size hintLabelSize(double textWidth, bool hasGlyph) {
    const double width = std::ceil(textWidth) + 9 + (hasGlyph ? hintLabelGlyphAdvance : 0);
    return {std::max(width, hintLabelHeight), hintLabelHeight};
}

ScreenRect clampHintRect(const ScreenRect& rect, const ScreenRect& bounds) {
    auto clamped = rect;
    clamped.x = std::min(std::max(rect.x, bounds.minX()),
                         std::max(bounds.minX(), bounds.maxX() - rect.width));
    clamped.y = std::min(std::max(rect.y, bounds.minY()),
                         std::max(bounds.minY(), bounds.maxY() - rect.height));
    return clamped;
}

std::vector<std::size_t> hintReadingOrder(const std::vector<ScreenRect>& frames) {
    auto precedes = [&](std::size_t a, std::size_t b) {
        const double dy = frames[a].maxY() - frames[b].maxY();
        if (std::abs(dy) > 4) {
            return dy > 0;
        }
        return frames[a].minX() < frames[b].minX();
    };
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        auto position = order.end();
        while (position != order.begin() && precedes(index, *(position - 1))) {
            --position;
        }
        order.insert(position, index);
    }
    return order;
}

std::vector<HintLabelPlacement> layoutHintLabels(const HintLabelLayoutInput& input) {
    const auto count = std::min(
        {input.elementFrames.size(), input.labelSizes.size(), input.isMenuBarExtra.size()});
    ScreenRect united{0, 0, 1, 1};
    if (!input.displays.empty()) {
        united = input.displays.front();
        for (const auto& display : input.displays) {
            united = unionRect(united, display);
        }
    }
    // Overlay space starts at the union's origin.
    auto toOverlay = [&](ScreenRect rect) {
        rect.x -= united.x;
        rect.y -= united.y;
        return rect;
    };
    Layout layout{input, count, {0, 0, united.width, united.height}, {}, {}, {}, {}};
    layout.clipBounds = layout.whole;
    if (input.clipFrame) {
        auto clip = intersection(toOverlay(*input.clipFrame), layout.whole);
        if (clip && clip->width >= minimumClip && clip->height >= minimumClip) {
            layout.clipBounds = *clip;
        }
    }
    std::vector<ScreenRect> frames;
    for (std::size_t index = 0; index < count; ++index) {
        const auto element = toOverlay(input.elementFrames[index]);
        const auto size = input.labelSizes[index];
        ScreenRect frame =
            input.isMenuBarExtra[index]
                ? ScreenRect{element.midX() - size.width / 2, element.minY() - hintLabelHeight,
                             size.width, size.height}
                : ScreenRect{element.minX(), element.maxY() - 8, size.width, size.height};
        layout.initial.push_back(clampHintRect(frame, layout.boundsOf(index)));
        frames.push_back(element);
    }
    layout.placed = layout.initial;
    layout.isPlaced.assign(count, false);
    placeColumns(layout);
    placeMenuBarRow(layout);
    placeTheRest(layout, frames);

    std::vector<HintLabelPlacement> result;
    for (std::size_t index = 0; index < count; ++index) {
        auto global = layout.placed[index];
        global.x += united.x;
        global.y += united.y;
        result.push_back({global, displayOf(input.displays, global)});
    }
    return result;
}

std::string hintRangeStatusText(HintDisplayRange range) {
    return "Hint range " + std::to_string(rawValue(range) + 1) + "/3";
}

ScreenRect hintRangeStatusFrame(double textWidth, const ScreenRect& display,
                                const ScreenRect& visibleFrame) {
    const double width = std::ceil(textWidth + 22);
    const double height = 24;
    const ScreenRect visible{visibleFrame.x - display.x, visibleFrame.y - display.y,
                             visibleFrame.width, visibleFrame.height};
    return {std::round(visible.midX() - width / 2), std::round(visible.maxY() - height - 12), width,
            height};
}

} // namespace tarvello
