#pragma once

#include "platform/desktop/Geometry.h"
#include "platform/ui/Fonts.h"

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvello {

// The lines of a title wrapped at `width`: at its line breaks, by words, a word longer than a
// line broken between its characters, at most `maximumLineCount` lines, the last one ending in
// an ellipsis when the text goes on.
QStringList hoverTitleLines(const QString& title, const QFont& font, double width,
                            int maximumLineCount);

// The small floating label with an item's full title: one click-through panel, reused for
// every item, attached to the item's window, sized to the text (wrapped onto at most
// `maximumLineCount` lines, the last one ending in an ellipsis) and placed above the item, or
// below it when there is no room. Callers decide when to show and hide. Main thread.
class SpaceItemHoverTitleController final {
public:
    static constexpr double titlePointSize = 13;

    // The visible area, in the window toolkit's global coordinates, for a window; the default
    // reads the desktop's display under it.
    using VisibleArea = std::function<std::optional<QRect>(const QWidget& window)>;

    SpaceItemHoverTitleController(int maximumLineCount, platform::FontWeight weight,
                                  VisibleArea visibleArea = nullptr);
    ~SpaceItemHoverTitleController();

    void show(const std::optional<std::string>& title, QWidget& source);
    void hide();

    QWidget* activeSourceView() const { return activeSourceView_; }
    // The label's window once it was first shown, for tests.
    QWidget* panel() const { return panel_.get(); }
    const QString& title() const;
    bool isShown() const;

    class ContentView;

private:
    std::optional<QRect> visibleAreaOf(const QWidget& window) const;

    std::unique_ptr<QWidget> panel_; // created on the first show
    ContentView* contentView_;       // the panel's child
    std::unique_ptr<ContentView> pendingContent_;
    QPointer<QWidget> activeSourceView_;
    QPointer<QWidget> parentWindow_;
    VisibleArea visibleArea_;
};

} // namespace tarvello
