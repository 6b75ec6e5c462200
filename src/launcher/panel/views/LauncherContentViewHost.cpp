#include "launcher/panel/views/LauncherContentViewHost.h"

#include "launcher/panel/LauncherSidebarInteraction.h"
#include "launcher/panel/views/LauncherCommandTableView.h"

#include "bar/SpaceItemHoverTitleController.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "launcher/panel/LauncherContentInteraction.h"
#include "launcher/panel/LauncherDocumentScroll.h"
#include "launcher/panel/views/LauncherLayerView.h"
#include "launcher/panel/views/LauncherPageDotButton.h"
#include "launcher/panel/views/LauncherPanelContentView.h"
#include "launcher/panel/views/LauncherSearchField.h"
#include "launcher/panel/views/LauncherSymbolButton.h"
#include "launcher/panel/views/LauncherTabControl.h"
#include "launcher/panel/views/LauncherTextLabel.h"
#include "platform/desktop/InputSources.h"
#include "platform/ui/Animator.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/PreviewView.h"
#include "platform/ui/QtApplicationAppearance.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tarvello {

namespace P = TarvelloPalette;

namespace {

LauncherKeyEvent keyEventOf(const QKeyEvent& event) {
    return launcherKeyEvent(platform::keyInputFromQt(event));
}

} // namespace

LauncherKeyEvent launcherKeyEvent(const platform::KeyInput& input) {
    return {input.keyCode, input.modifierFlags, input.characters,
            input.charactersIgnoringModifiers};
}

LauncherContentViewHost::LauncherContentViewHost(LauncherPanelContentView& view)
    : view_(view), scrollTranslator_([this](const platform::ScrollInput& input) {
          if (interaction_)
              interaction_->handleScrollWheel(input);
      }) {
    view_.installEventFilter(this);
}

LauncherContentViewHost::~LauncherContentViewHost() {
    setQuickLookKeyMonitorInstalled(false);
    stopSettle();
}

// The Quick Look overlay's look.

namespace {

platform::RGBAColor white(double level, double alpha) {
    return {level, level, level, alpha};
}

} // namespace

const platform::DynamicColor& LauncherContentViewHost::quickLookOverlayBackgroundColor() {
    static const platform::DynamicColor color{white(0.965, 0.96), white(0.12, 0.94)};
    return color;
}

const platform::DynamicColor& LauncherContentViewHost::quickLookHeaderBackgroundColor() {
    static const platform::DynamicColor color{white(0.94, 0.98), white(0.18, 0.98)};
    return color;
}

const platform::DynamicColor& LauncherContentViewHost::quickLookHeaderBorderColor() {
    static const platform::DynamicColor color{white(0, 0.1), white(1, 0.1)};
    return color;
}

void LauncherContentViewHost::applyQuickLookAppearance() {
    const auto appearance = platform::widgetAppearance(view_);
    const auto resolve = [appearance](const platform::DynamicColor& color) {
        return TarvelloSettings::resolvedCGColor(color, appearance);
    };
    view_.quickLookOverlayView().setBackgroundColor(resolve(quickLookOverlayBackgroundColor()));
    auto& header = view_.quickLookHeaderView();
    header.setBackgroundColor(resolve(quickLookHeaderBackgroundColor()));
    header.setBorderColor(resolve(quickLookHeaderBorderColor()));
    header.setBorderWidth(1);
    view_.quickLookTitleLabel().setTextColor(P::labelColor());
    if (preview_)
        preview_->setPalette(platform::paletteFor(appearance));
}

// Focus.

bool LauncherContentViewHost::hasWindow() const {
    return view_.window() != nullptr;
}

bool LauncherContentViewHost::isWindowVisible() const {
    return view_.window()->isVisible();
}

bool LauncherContentViewHost::isKeyWindow() const {
    return view_.window()->isActiveWindow();
}

bool LauncherContentViewHost::makeSearchFieldFirstResponder() {
    auto& field = view_.searchField();
    field.setFocus(Qt::OtherFocusReason);
    return isSearchFieldFocused();
}

void LauncherContentViewHost::makeContentViewFirstResponder() {
    view_.setFocus(Qt::OtherFocusReason);
}

void LauncherContentViewHost::makePreviewViewFirstResponder() {
    if (preview_)
        preview_->keyTarget()->setFocus(Qt::OtherFocusReason);
}

// The window's focus widget, so that a panel still becoming active already counts.
bool LauncherContentViewHost::isSearchFieldFocused() const {
    const auto& field = view_.searchField();
    return field.hasFocus() || view_.window()->focusWidget() == &field;
}

void LauncherContentViewHost::deliverKeyToSearchField(const LauncherKeyEvent& event) {
    view_.searchField().insert(QString::fromStdString(event.characters));
}

// The simulated input sources stand for the field editor's input context.
platform::InputSources* LauncherContentViewHost::searchInputContext() {
    return &platform::InputSources::current();
}

void LauncherContentViewHost::beep() {
    view_.services_->beep();
}

void LauncherContentViewHost::dismissForCancel() {
    if (auto delegate = view_.delegate_.lock())
        delegate->dismissForCancel();
}

// Chrome.

void LauncherContentViewHost::setSearchFieldText(const std::string& text) {
    const QSignalBlocker quiet(view_.searchField());
    view_.searchField().setText(QString::fromStdString(text));
}

void LauncherContentViewHost::applySearchChrome(const LauncherSearchChrome& chrome) {
    if (appliedChrome_ == chrome)
        return;
    appliedChrome_ = chrome;
    view_.searchField().setPlaceholderText(QString::fromStdString(chrome.placeholder));
    view_.tabControl().setVisible(!chrome.isSearchRowShown);
    view_.searchContainerView().setVisible(chrome.isSearchRowShown);
    view_.searchContainerHeight_ = static_cast<int>(chrome.containerHeight);
    auto& toggle = view_.searchToggleButton();
    toggle.setContentTint(chrome.toggleUsesLabelColor ? P::sharedLabelColor()
                                                      : P::sharedSecondaryLabelColor());
    toggle.setAlphaValue(chrome.toggleAlpha);
    view_.layoutSubviews();
}

void LauncherContentViewHost::setSelectedTabSegment(LauncherContentTab tab) {
    LauncherPanelContentView::lastSelectedTab() = tab;
    view_.tabControl().setSelectedSegment(rawValue(tab));
}

void LauncherContentViewHost::updateLockToggleAppearance(
    const LauncherLockToggleAppearance& appearance) {
    const auto description = QString::fromStdString(appearance.accessibilityLabel);
    auto image = platform::SymbolImage::named(appearance.symbolName,
                                              LauncherLockToggleAppearance::symbolPointSize,
                                              platform::FontWeight::semibold);
    if (image)
        image->setAccessibilityDescription(appearance.accessibilityLabel);
    auto& button = view_.lockToggleButton();
    button.setSymbol(std::move(image));
    button.setAccessibleName(description);
    button.setContentTint(appearance.usesAccentTint ? P::controlAccentColor()
                                                    : P::sharedTertiaryLabelColor());
    button.setToolTip(QString::fromStdString(appearance.toolTip));
}

void LauncherContentViewHost::applyEmptyState(const LauncherEmptyState& state) {
    if (appliedEmptyState_ == state)
        return;
    appliedEmptyState_ = state;
    auto& label = view_.emptyLabel();
    auto& button = view_.emptyAccessButton();
    if (state.labelText)
        label.setText(QString::fromStdString(*state.labelText));
    if (state.buttonTitle)
        button.setText(QString::fromStdString(*state.buttonTitle));
    label.setVisible(state.labelText.has_value());
    button.setVisible(state.buttonTitle.has_value());
    view_.layoutSubviews();
}

void LauncherContentViewHost::updateSidebarFocusAppearance() {
    view_.updateSidebarFocusAppearance();
}

void LauncherContentViewHost::refreshGridAfterReselection() {
    view_.updatePageDots();
    view_.updateFilePathBar();
    view_.reloadGrid();
    view_.refreshGridSelectionMarks();
    view_.applyGridBadges();
    view_.updateSidebarFocusAppearance();
}

// The wheel event being handled goes on to the view's parent.
void LauncherContentViewHost::passScrollEventOn(const LauncherScrollEvent&) {
    wheelPassedOn_ = true;
}

// Keys, wheel and mouse-downs of the view itself, and the preview's key monitor.

bool LauncherContentViewHost::eventFilter(QObject* watched, QEvent* event) {
    if (!interaction_)
        return false;
    if (watched != &view_) {
        return event->type() == QEvent::KeyPress &&
               handleMonitoredKey(watched, *static_cast<QKeyEvent*>(event));
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleViewKey(*static_cast<QKeyEvent*>(event));
    case QEvent::Wheel:
        return handleViewWheel(*static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonPress:
        interaction_->handleMouseDown();
        return false;
    default:
        return false;
    }
}

bool LauncherContentViewHost::handleViewKey(QKeyEvent& event) {
    if (!interaction_->handleKeyDown(keyEventOf(event)))
        return false;
    event.accept();
    return true;
}

bool LauncherContentViewHost::handleViewWheel(QWheelEvent& event) {
    currentWheel_ = &event;
    wheelPassedOn_ = false;
    scrollTranslator_.handle(event);
    currentWheel_ = nullptr;
    if (wheelPassedOn_) {
        event.ignore();
        return false;
    }
    event.accept();
    return true;
}

bool LauncherContentViewHost::handleSearchFieldKey(const QKeyEvent& event) {
    if (!interaction_)
        return false;
    const auto command = platform::textEditingCommandForKey(platform::keyInputFromQt(event));
    return command && interaction_->handleTextFieldCommand(*command);
}

bool LauncherContentViewHost::handleMonitoredKey(QObject* watched, QKeyEvent& event) {
    if (isForwardingKey_ || !watched->isWidgetType())
        return false;
    const bool isInContentWindow = static_cast<QWidget*>(watched)->window() == view_.window();
    monitoredKey_ = &event;
    const bool consumed =
        interaction_->handleQuickLookKeyEvent(keyEventOf(event), isInContentWindow);
    monitoredKey_ = nullptr;
    return consumed;
}

void LauncherContentViewHost::setQuickLookKeyMonitorInstalled(bool installed) {
    if (installed == isKeyMonitorInstalled_)
        return;
    isKeyMonitorInstalled_ = installed;
    if (installed) {
        qApp->installEventFilter(this);
    } else if (auto* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

// The Quick Look overlay.

bool LauncherContentViewHost::makePreviewView(const LauncherRecentItem& item) {
    closePreviewView();
    auto& container = view_.quickLookPreviewContainerView();
    platform::PreviewView::Options options;
    options.isFolder = item.kind == LauncherRecentItem::Kind::folder;
    options.treatAsText = interaction_ && interaction_->quickLookPreviewPrefersTextScrolling();
    preview_ = platform::PreviewView::make(item.url, options, &container);
    if (!preview_)
        return false;
    preview_->setGeometry(container.rect());
    preview_->setPalette(platform::paletteFor(platform::widgetAppearance(view_)));
    if (!container.layout()) {
        auto* layout = new QVBoxLayout(&container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    container.layout()->addWidget(preview_.get());
    preview_->show();
    return true;
}

void LauncherContentViewHost::closePreviewView() {
    preview_.reset();
}

void LauncherContentViewHost::setQuickLookOverlay(bool visible, const std::string& title) {
    auto& overlay = view_.quickLookOverlayView();
    view_.quickLookTitleLabel().setText(QString::fromStdString(title));
    overlay.setVisible(visible);
    if (visible)
        overlay.raise();
    view_.layoutSubviews();
}

LauncherPreviewContentType
LauncherContentViewHost::previewContentType(const std::string& url) const {
    return platform::PreviewView::contentType(url);
}

// Documents run top-down here: the scroll bars' values are the visible origin.
bool LauncherContentViewHost::scrollPreviewDocument(platform::VirtualKeyCode keyCode) {
    auto* area = preview_ ? preview_->firstDocumentScrollArea() : nullptr;
    if (!area)
        return false;
    auto* horizontal = area->horizontalScrollBar();
    auto* vertical = area->verticalScrollBar();
    const QSize visible = area->viewport()->size();
    const platform::ScreenRect visibleRect{
        static_cast<double>(horizontal->value()), static_cast<double>(vertical->value()),
        static_cast<double>(visible.width()), static_cast<double>(visible.height())};
    const platform::ScreenRect document{
        0, 0, static_cast<double>(horizontal->maximum() + visible.width()),
        static_cast<double>(vertical->maximum() + visible.height())};
    if (auto origin = launcherDocumentScrollOrigin(visibleRect, document, true, keyCode)) {
        horizontal->setValue(static_cast<int>(origin->x));
        vertical->setValue(static_cast<int>(origin->y));
    }
    return true;
}

void LauncherContentViewHost::forwardKeyToPreview(const LauncherKeyEvent&) {
    if (!preview_ || !monitoredKey_)
        return;
    QKeyEvent copy(monitoredKey_->type(), monitoredKey_->key(), monitoredKey_->modifiers(),
                   monitoredKey_->text(), monitoredKey_->isAutoRepeat());
    isForwardingKey_ = true;
    QCoreApplication::sendEvent(preview_->keyTarget(), &copy);
    isForwardingKey_ = false;
}

void LauncherContentViewHost::routeScrollToPreview(const LauncherScrollEvent& event) {
    if (!preview_ || !currentWheel_)
        return;
    auto& overlay = view_.quickLookOverlayView();
    const QPoint inOverlay = overlay.mapFrom(
        &view_, QPoint(static_cast<int>(event.location.x), static_cast<int>(event.location.y)));
    if (!overlay.rect().contains(inOverlay) ||
        view_.quickLookHeaderView().geometry().contains(inOverlay)) {
        return;
    }
    const QPoint inPreview = preview_->mapFrom(&overlay, inOverlay);
    auto* area = preview_->documentScrollAreaAt(inPreview);
    if (!area)
        area = preview_->firstDocumentScrollArea();
    if (!area)
        return;
    const QPointF position = area->viewport()->mapFrom(preview_.get(), inPreview);
    QWheelEvent copy(position, currentWheel_->globalPosition(), currentWheel_->pixelDelta(),
                     currentWheel_->angleDelta(), currentWheel_->buttons(),
                     currentWheel_->modifiers(), currentWheel_->phase(), currentWheel_->inverted());
    QCoreApplication::sendEvent(area->viewport(), &copy);
}

// The swipe's render grids.

double LauncherContentViewHost::gridWidth() const {
    return view_.collectionView().width();
}

void LauncherContentViewHost::showSwipeRenderViews(int currentPage) {
    stopSettle();
    auto& container = view_.swipeOverlayContainer();
    container.show();
    container.raise();
    view_.swipeCurrentRenderPage = currentPage;
    auto& current = view_.swipeCurrentRenderCollectionView();
    current.setGeometry(container.rect());
    current.reloadData();
    current.show();
    view_.swipeTargetRenderPage.reset();
    view_.swipeTargetRenderCollectionView().hide();
    view_.collectionView().hide();
}

void LauncherContentViewHost::setSwipeTargetRenderPage(std::optional<int> page) {
    view_.swipeTargetRenderPage = page;
    auto& target = view_.swipeTargetRenderCollectionView();
    if (!page) {
        target.hide();
        return;
    }
    target.setGeometry(view_.swipeOverlayContainer().rect());
    target.reloadData();
    target.show();
}

void LauncherContentViewHost::layoutSwipeRenderViews(double currentOffset,
                                                     std::optional<double> targetOffset) {
    view_.swipeCurrentRenderCollectionView().move(static_cast<int>(std::lround(currentOffset)), 0);
    if (targetOffset) {
        view_.swipeTargetRenderCollectionView().move(static_cast<int>(std::lround(*targetOffset)),
                                                     0);
    }
}

void LauncherContentViewHost::returnSwipeToRest() {
    stopSettle();
    view_.collectionView().show();
    view_.swipeOverlayContainer().hide();
    view_.swipeCurrentRenderPage.reset();
    view_.swipeTargetRenderPage.reset();
    view_.swipeCurrentRenderCollectionView().hide();
    view_.swipeTargetRenderCollectionView().hide();
}

bool LauncherContentViewHost::isSwipeOverlayVisible() const {
    return !view_.swipeOverlayContainer().isHidden();
}

void LauncherContentViewHost::reloadLiveGrid() {
    view_.reloadGrid();
    view_.refreshGridSelectionMarks();
}

void LauncherContentViewHost::markPageDots(int displayedPage) {
    for (auto* dot : view_.pageDots()) {
        const bool current = dot->tag() == displayedPage;
        if (current != dot->isCurrentPage()) {
            dot->setCurrentPage(current);
            dot->updateDot();
        }
    }
}

void LauncherContentViewHost::runSwipeSettle(const LauncherSwipeMath::Settle& settle,
                                             std::function<void()> completion) {
    auto& current = view_.swipeCurrentRenderCollectionView();
    auto& target = view_.swipeTargetRenderCollectionView();
    const double currentFrom = current.x();
    const double targetFrom = target.x();
    platform::Animation animation;
    animation.key = settleAnimationKey;
    animation.keyPath = "frame.origin.x";
    animation.duration = settle.duration;
    animation.timingCurve = {settle.curve.x1, settle.curve.y1, settle.curve.x2, settle.curve.y2};
    animation.apply = [&current, &target, currentFrom, targetFrom, settle](double progress) {
        current.move(static_cast<int>(
                         std::lround(currentFrom + (settle.currentEnd - currentFrom) * progress)),
                     0);
        if (settle.targetEnd) {
            target.move(static_cast<int>(
                            std::lround(targetFrom + (*settle.targetEnd - targetFrom) * progress)),
                        0);
        }
    };
    animation.completion = [completion = std::move(completion)](bool finished) {
        if (finished)
            completion();
    };
    platform::Animator::shared().add(view_.swipeOverlayContainer(), std::move(animation));
}

void LauncherContentViewHost::stopSettle() {
    platform::Animator::shared().remove(view_.swipeOverlayContainer(), settleAnimationKey);
}

// The command sidebar.

bool LauncherContentViewHost::navigateSidebarBack() {
    return view_.sidebar().navigateSidebarBack();
}

void LauncherContentViewHost::reloadSidebar() {
    view_.reloadSidebar();
}

std::vector<std::optional<LauncherRecentItem>>
LauncherContentViewHost::sidebarRecentItemRows() const {
    std::vector<std::optional<LauncherRecentItem>> items;
    for (const auto& row : view_.model().cachedSidebarRows) {
        const auto* recent = row.as<LauncherSidebarApplicationRecentItem>();
        items.push_back(recent ? std::optional(recent->item) : std::nullopt);
    }
    return items;
}

std::optional<int> LauncherContentViewHost::selectedSidebarRow() const {
    return view_.commandTableView().selectedRow();
}

void LauncherContentViewHost::selectSidebarRow(int row) {
    view_.commandTableView().selectRow(row);
    view_.commandTableView().scrollRowToVisible(row);
}

bool LauncherContentViewHost::isPointInCommandSidebar(LauncherViewPoint point) const {
    return view_.commandSidebarView().geometry().contains(
        QPoint(static_cast<int>(point.x), static_cast<int>(point.y)));
}

int LauncherContentViewHost::commandTableRowCount() const {
    return view_.commandTableView().numberOfRows();
}

void LauncherContentViewHost::scrollCommandSidebar(const LauncherScrollEvent& event) {
    auto* bar = view_.commandScrollView().verticalScrollBar();
    bar->setValue(bar->value() - static_cast<int>(std::lround(event.scrollingDeltaY)));
}

void LauncherContentViewHost::reloadCommandTable() {
    view_.reloadCommandTable();
}

void LauncherContentViewHost::deselectAllSidebarRows() {
    view_.commandTableView().selectRow(std::nullopt);
}

void LauncherContentViewHost::scrollSidebarRowToVisible(int row) {
    view_.commandTableView().scrollRowToVisible(row);
}

void LauncherContentViewHost::sizeCommandTable() {
    view_.layoutCommandTable();
}

void LauncherContentViewHost::refreshSidebarHover() {
    view_.commandTableView().updateHoveredRowFromMouse(true);
}

void LauncherContentViewHost::assignBadgeLetters() {
    view_.assignBadgeLetters();
}

void LauncherContentViewHost::cancelSidebarHoverToolTip() {
    view_.cancelSidebarHoverToolTip();
}

int LauncherContentViewHost::hoveredSidebarRowIndex() const {
    return view_.commandTableView().hoveredRowIndex();
}

std::optional<bool>
LauncherContentViewHost::isSidebarRowTitleTruncated(int row, const std::string& title) const {
    const auto& table = view_.commandTableView();
    const auto visible = table.visibleRowIndexes();
    if (!table.window() || !table.isVisible() ||
        std::find(visible.begin(), visible.end(), row) == visible.end()) {
        return std::nullopt;
    }
    return table.isTitleTruncated(row, title);
}

void LauncherContentViewHost::showSidebarToolTip(const std::string& text, int row) {
    view_.showSidebarHoverToolTip(text, row);
}

void LauncherContentViewHost::hideSidebarToolTip() {
    view_.sidebarHoverToolTipController().hide();
    QToolTip::hideText();
}

std::vector<int> LauncherContentViewHost::visibleSidebarRowIndexes() const {
    return view_.commandTableView().visibleRowIndexes();
}

bool LauncherContentViewHost::handleSidebarKeyDown(const LauncherKeyEvent& event) {
    return view_.sidebar().handleSidebarKeyDown(event);
}

void LauncherContentViewHost::focusSidebar() {
    view_.sidebar().focusSidebar();
}

void LauncherContentViewHost::selectSidebarBoundaryRow(bool first) {
    view_.sidebar().selectSidebarBoundaryRow(first);
}

void LauncherContentViewHost::stepSidebarSelection(int step) {
    view_.sidebar().stepSidebarSelection(step);
}

} // namespace tarvello
