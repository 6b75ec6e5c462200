#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/views/LauncherCommandTableView.h"
#include "launcher/panel/views/LauncherContentViewHost.h"
#include "launcher/panel/views/LauncherFilePathBarView.h"
#include "launcher/panel/views/LauncherGridCollectionItem.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherPageDotButton.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "launcher/panel/views/LauncherSearchField.h"
#include "launcher/panel/views/LauncherSymbolButton.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QEvent>

namespace tarvello {

namespace P = TarvelloPalette;

namespace {

// Both variants of `color` with their alpha replaced.
platform::DynamicColor withAlpha(const platform::DynamicColor& color, double alpha) {
    auto adjusted = color;
    adjusted.light.alpha = alpha;
    adjusted.dark.alpha = alpha;
    return adjusted;
}

} // namespace

const platform::DynamicColor& LauncherPanelContentView::launcherSidebarBorderColor() {
    static const auto color = withAlpha(P::sharedMutedFillColor(), 0.24);
    return color;
}

void LauncherPanelContentView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !isApplyingAppearance_) {
        applyAppearance();
    }
}

void LauncherPanelContentView::applyAppearance() {
    isApplyingAppearance_ = true;
    // The user's interface style, not only the system's, decides the look.
    platform::QtApplicationAppearance::setWindowAppearance(
        *this, TarvelloSettings::forcedAppearance(TarvelloSettings::interfaceStyle()));
    isApplyingAppearance_ = false;
    const auto appearance = platform::widgetAppearance(*this);
    const auto resolve = [appearance](const platform::DynamicColor& color) {
        return TarvelloSettings::resolvedCGColor(color, appearance);
    };

    emptyLabel_->setTextColor(P::sharedSecondaryLabelColor());
    applySearchFieldAppearance(appearance);
    searchContainerView_->setBackgroundColor(resolve(P::sharedFaintLabelColor()));
    searchContainerView_->setBorderColor(resolve(withAlpha(P::sharedMutedFillColor(), 0.45)));
    commandScrollContainerView_->setBackgroundColor(resolve(P::sharedDynamicFillColor()));
    commandScrollContainerView_->setBorderColor(resolve(launcherSidebarBorderColor()));
    paginationDivider_->setBackgroundColor(resolve(P::sharedTranslucentLabelColor()));
    for (auto* grid : {collectionView_, swipeCurrent_, swipeTarget_}) {
        grid->refreshSectionMarkerColor();
    }
    applyQuickLookAppearance();
    refreshGridItemAppearance();
    for (auto* dot : pageDots()) {
        dot->refreshHoverFromMouseLocation();
        dot->updateDot();
    }
    filePathBarView_->refreshAppearance();
    updateSearchChrome();
    applyGridBadges();
    updateLockToggleAppearance();
    update();
}

// The field draws on the search container's ground, in the label colours of the panel's look.
void LauncherPanelContentView::applySearchFieldAppearance(platform::Appearance appearance) {
    const auto resolve = [appearance](const platform::DynamicColor& color) {
        return TarvelloSettings::resolvedCGColor(color, appearance);
    };
    QPalette palette = searchField_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, platform::toQColor(resolve(P::sharedLabelColor())));
    palette.setColor(QPalette::PlaceholderText,
                     platform::toQColor(resolve(P::sharedTertiaryLabelColor())));
    searchField_->setPalette(palette);
}

void LauncherPanelContentView::refreshGridItemAppearance() {
    for (auto* cell : collectionView_->visibleItems()) {
        auto* item = dynamic_cast<LauncherGridCollectionItem*>(cell);
        if (!item) {
            continue;
        }
        // The panel may come up under a resting pointer.
        item->launcherButton().refreshForAppearanceChange();
    }
}

void LauncherPanelContentView::updateSearchChrome() {
    interaction_->updateSearchChrome();
}

void LauncherPanelContentView::updateSidebarFocusAppearance() {
    commandScrollContainerView_->setBorderWidth(1);
    commandScrollContainerView_->setBorderColor(TarvelloSettings::resolvedCGColor(
        launcherSidebarBorderColor(), platform::widgetAppearance(*this)));
    // The selected row shows as selected only while the keyboard is in the sidebar.
    commandTableView_->setShowsSelection(model_->keyboardFocusArea ==
                                         LauncherKeyboardFocusArea::sidebar);
}

void LauncherPanelContentView::applyQuickLookAppearance() {
    host_->applyQuickLookAppearance();
}

void LauncherPanelContentView::updateLockToggleAppearance() {
    interaction_->updateLockToggleAppearance();
}

} // namespace tarvello
