#pragma once

#include "launcher/panel/views/LauncherGridButton.h"
#include "launcher/panel/views/LauncherGridCollectionView.h"

#include <optional>
#include <string>

namespace tarvello {

// An empty cell of the grid, for an empty slot; not an element a screen reader visits.
class LauncherGridPlaceholderCollectionItem final : public LauncherGridCollectionViewItem {
public:
    static constexpr const char* identifier = "LauncherGridPlaceholderCollectionItem";
    explicit LauncherGridPlaceholderCollectionItem(QWidget* parent);
};

// A cell of the grid holding one tile, which fills it. The tile's activations and drag
// requests go through the cell's callbacks, which the grid's data source sets.
class LauncherGridCollectionItem final : public LauncherGridCollectionViewItem {
public:
    static constexpr const char* identifier = "LauncherGridCollectionItem";
    explicit LauncherGridCollectionItem(QWidget* parent);

    LauncherGridButton& launcherButton() { return *launcherButton_; }

    LauncherGridButton::ActivateHandler onActivate;
    LauncherGridButton::BeginDragHandler onBeginDrag;
    // The selection key of the entry shown; the content view finds tiles by it.
    std::optional<std::string> selectionKey;

    void setAllowsPointerHighlighting(bool allows) {
        launcherButton_->setAllowsPointerHighlighting(allows);
    }
    // Points the tile's callbacks at this cell's, through a reference that outlives neither.
    void forwardTileCallbacks();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LauncherGridButton* launcherButton_;
};

} // namespace tarvello
