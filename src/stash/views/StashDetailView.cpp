#include "stash/views/StashDetailView.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/TarvelloLabel.h"
#include "performance/views/PerformanceCardAppearance.h"
#include "performance/views/PerformanceInsetRoundedView.h"
#include "performance/views/PerformancePalette.h"
#include "platform/text/Graphemes.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/OverlayScrollBar.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "stash/StashNotesStore.h"
#include "stash/views/StashDetailTabControl.h"
#include "stash/views/StashItemView.h"
#include "stash/views/StashNotesEditor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvello {

namespace {

namespace PP = PerformancePalette;

constexpr int contentLeft = 14;
constexpr int contentTop = 16;
constexpr int contentRight = StashDetailView::width - 14;
constexpr int contentBottom = StashDetailView::height - 14;
constexpr int tabHeight = 28;
constexpr int cardInset = 10;

int listIndex(StashDetailTab tab) {
    return tab == StashDetailTab::clipboard ? 1 : 0;
}

QScrollArea* makeScrollArea(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    platform::OverlayScrollBar::install(*scroll);
    scroll->setWidgetResizable(true);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    // The scroll area fills what it holds; the card's colours show through instead.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

StashDetailView::StashDetailView(Handlers handlers,
                                 std::unique_ptr<QAbstractButton> lockToggleButton,
                                 std::string initialNote, QWidget* parent)
    : QWidget(parent), handlers_(std::move(handlers)),
      lockToggleButton_(lockToggleButton.release()) {
    setObjectName("stashDetailView");
    setFixedSize(width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    installSubviews();
    notesEditor_->setPlainText(QString::fromStdString(initialNote));
    notesEditor_->document()->clearUndoRedoStacks();
    applyAppearance();
    applyActiveTab();
}

StashDetailView::~StashDetailView() = default;

void StashDetailView::installSubviews() {
    tabControl_ = new StashDetailTabControl([this](StashDetailTab tab) { selectTab(tab); }, this);
    tabControl_->move(contentLeft + 6, contentTop);

    lockToggleButton_->setParent(this);
    auto lockSize = lockToggleButton_->sizeHint().expandedTo(QSize(22, 22));
    lockToggleButton_->setGeometry(contentRight - 6 - lockSize.width(),
                                   contentTop + (tabHeight - lockSize.height()) / 2,
                                   lockSize.width(), lockSize.height());

    countLabel_ =
        makeTarvelloLabel("0 items", platform::systemFont(12, platform::FontWeight::medium),
                          PP::performanceSecondaryLabelColor(), this);
    countLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    int countRight = lockToggleButton_->x() - 8;
    int countLeft = tabControl_->geometry().right() + 1 + 8;
    countLabel_->setGeometry(countLeft, contentTop, countRight - countLeft, tabHeight);

    QRect page(contentLeft, contentTop + tabHeight + 10, contentRight - contentLeft,
               contentBottom - (contentTop + tabHeight + 10));
    const char* emptyTexts[] = {"Stash is empty", "Clipboard is empty"};
    for (int index = 0; index < stashDetailTabCount; ++index) {
        auto* card = new PerformanceInsetRoundedView(this);
        card->setCornerRadius(14);
        card->setStrokeInset(1);
        card->setGeometry(page);
        cards_[index] = card;
        QRect inside(cardInset, cardInset, page.width() - 2 * cardInset,
                     page.height() - 2 * cardInset);
        if (index < 2) {
            auto* stack = new QWidget;
            auto* layout = new QVBoxLayout(stack);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(rowSpacing);
            layout->addStretch(1);
            rowStacks_[index] = layout;
            makeScrollArea(stack, card)->setGeometry(inside);
            auto* empty = makeTarvelloLabel(emptyTexts[index],
                                            platform::systemFont(13, platform::FontWeight::medium),
                                            PP::performanceSecondaryLabelColor(), card);
            empty->setAlignment(Qt::AlignCenter);
            empty->setGeometry(0, 0, page.width(), page.height());
            empty->setAttribute(Qt::WA_TransparentForMouseEvents);
            emptyLabels_[index] = empty;
        } else {
            notesEditor_ = new StashNotesEditor(card);
            notesEditor_->setGeometry(inside);
            notesEditor_->setFont(platform::qFont(platform::systemFont(13)));
            notesEditor_->viewport()->setAutoFillBackground(false);
            notesEditor_->setStyleSheet("background: transparent;");
            notesPlaceholder_ = makeTarvelloLabel("Jot a quick note…", platform::systemFont(13),
                                                  PP::performanceSecondaryLabelColor(), card);
            notesPlaceholder_->setGeometry(inside.x() + 5, inside.y() + 5, inside.width() - 10, 20);
            notesPlaceholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
            QObject::connect(notesEditor_, &QPlainTextEdit::textChanged, this, [this] {
                if (isApplyingBoundedNotesEdit_) {
                    return;
                }
                if (notesEditor_->isComposing()) {
                    notesPlaceholder_->setVisible(notesEditor_->toPlainText().isEmpty());
                    updateCountLabel();
                    return;
                }
                applyBoundedNotesText();
            });
        }
    }
}

QWidget& StashDetailView::notesPlaceholder() const {
    return *notesPlaceholder_;
}

QWidget& StashDetailView::emptyLabel(StashDetailTab tab) const {
    return *emptyLabels_[listIndex(tab)];
}

PerformanceInsetRoundedView& StashDetailView::card(StashDetailTab tab) const {
    return *cards_[static_cast<int>(tab)];
}

void StashDetailView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    chrome_.paint(painter, QRectF(rect()));
}

void StashDetailView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyAppearance();
    }
}

void StashDetailView::applyAppearance() {
    auto appearance = platform::widgetAppearance(*this);
    chrome_ = DetailPanelChrome::resolved(PP::performanceChromeStrokeColor(), appearance);
    auto primary = platform::resolvedQColor(PP::performanceLabelColor(), appearance);
    QPalette palette = notesEditor_->palette();
    palette.setColor(QPalette::Text, primary);
    palette.setColor(QPalette::Base, Qt::transparent);
    notesEditor_->setPalette(palette);
    updateDropHighlight();
    refreshRowStates();
    update();
}

// Presentation.

void StashDetailView::beginPresentation() {
    isPresentationActive_ = true;
}

void StashDetailView::endPresentation() {
    isPresentationActive_ = false;
    if (focusedRow() || isNotesEditorFocused()) {
        focusView();
    }
    commitNote();
    setDropTargeted(false);
    stashItems_.clear();
    clipboardItems_.clear();
    rebuildRows(StashDetailTab::stash);
    rebuildRows(StashDetailTab::clipboard);
    updateCountLabel();
}

void StashDetailView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    setDropTargeted(false);
}

// Rows.

void StashDetailView::setStashItems(std::vector<StashItem> items) {
    if (!isPresentationActive_) {
        return;
    }
    std::optional<StashDetailFocusRestoreContext> context;
    if (activeTab_ == StashDetailTab::stash) {
        context = captureFocusRestoreContext();
    }
    stashItems_ = std::move(items);
    rebuildRows(StashDetailTab::stash);
    updateCountLabel();
    refreshRowStates();
    if (activeTab_ == StashDetailTab::stash) {
        restoreFocus(context);
    }
}

void StashDetailView::reloadClipboardItems(bool restoringFocus) {
    if (!isPresentationActive_) {
        return;
    }
    std::optional<StashDetailFocusRestoreContext> context;
    if (activeTab_ == StashDetailTab::clipboard) {
        context = captureFocusRestoreContext();
    }
    clipboardItems_ =
        handlers_.clipboardItems ? handlers_.clipboardItems() : std::vector<StashItem>{};
    rebuildRows(StashDetailTab::clipboard);
    updateCountLabel();
    refreshRowStates();
    if (restoringFocus && activeTab_ == StashDetailTab::clipboard) {
        restoreFocus(context);
    }
}

std::vector<StashItemView*> StashDetailView::rows(StashDetailTab tab) const {
    std::vector<StashItemView*> result;
    if (tab == StashDetailTab::notes) {
        return result;
    }
    auto* layout = rowStacks_[listIndex(tab)];
    for (int index = 0; index < layout->count(); ++index) {
        if (auto* row = dynamic_cast<StashItemView*>(layout->itemAt(index)->widget())) {
            result.push_back(row);
        }
    }
    return result;
}

std::vector<StashItemView*> StashDetailView::visibleRows() const {
    return rows(activeTab_);
}

void StashDetailView::rebuildRows(StashDetailTab tab) {
    bool isClipboard = tab == StashDetailTab::clipboard;
    auto* layout = rowStacks_[listIndex(tab)];
    // Every list is built anew: at most 24 rows each.
    while (layout->count() > 1) {
        auto* item = layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    const auto& items = isClipboard ? clipboardItems_ : stashItems_;
    for (const auto& item : items) {
        auto* row = new StashItemView(item);
        row->setFixedHeight(rowHeight);
        configureRow(*row, isClipboard);
        layout->insertWidget(layout->count() - 1, row);
        // Shown now, not on the next turn: the focus may move to it at once.
        row->show();
    }
    emptyLabels_[listIndex(tab)]->setVisible(items.empty());
}

void StashDetailView::configureRow(StashItemView& row, bool isClipboard) {
    QPointer<StashDetailView> weak(this);
    row.focusMoveHandler = [weak](StashItemView& moving, int step) {
        if (weak) {
            weak->moveRowFocus(moving, step);
        }
    };
    row.focusRequestHandler = [weak](StashItemView& asking) {
        if (weak) {
            weak->focusRow(asking);
        }
    };
    if (isClipboard) {
        row.primaryActionTitle = "Paste";
        row.openHandler = [weak](const StashItem& item) {
            if (weak && weak->handlers_.clipboardPaste) {
                weak->handlers_.clipboardPaste(item);
            }
        };
        row.openWithApplicationsProvider = [weak](const StashItem& item) {
            return weak && weak->handlers_.clipboardOpenWithApplications
                       ? weak->handlers_.clipboardOpenWithApplications(item)
                       : std::vector<StashOpenApplicationOption>{};
        };
        row.openWithApplicationHandler = [weak](const StashItem& item, const platform::URL& url) {
            if (weak && weak->handlers_.clipboardOpenWithApplication) {
                weak->handlers_.clipboardOpenWithApplication(item, url);
            }
        };
        row.quickLookHandler = [weak](const StashItem& item, StashItemView& source) {
            if (weak && weak->handlers_.clipboardQuickLook) {
                weak->handlers_.clipboardQuickLook(item, source);
            }
        };
        return;
    }
    row.openHandler = [weak](const StashItem& item) {
        if (weak && weak->handlers_.open) {
            weak->handlers_.open(item.id);
        }
    };
    row.openWithApplicationsProvider = [weak](const StashItem& item) {
        return weak && weak->handlers_.openWithApplications
                   ? weak->handlers_.openWithApplications(item.id)
                   : std::vector<StashOpenApplicationOption>{};
    };
    row.openWithApplicationHandler = [weak](const StashItem& item, const platform::URL& url) {
        if (weak && weak->handlers_.openWithApplication) {
            weak->handlers_.openWithApplication(item.id, url);
        }
    };
    row.removeHandler = [weak](const StashItem& item) {
        if (weak && weak->handlers_.remove) {
            weak->handlers_.remove(item.id);
        }
    };
    row.quickLookHandler = [weak](const StashItem& item, StashItemView& source) {
        if (weak && weak->handlers_.quickLook) {
            weak->handlers_.quickLook(item.id, source);
        }
    };
}

void StashDetailView::refreshRowStates() {
    for (auto tab : {StashDetailTab::stash, StashDetailTab::clipboard}) {
        for (auto* row : rows(tab)) {
            row->refreshAppearance();
        }
    }
}

// Tabs and counts.

void StashDetailView::selectTab(StashDetailTab tab) {
    auto previous = activeTab_;
    activeTab_ = tab;
    if (tab == StashDetailTab::clipboard && previous != tab) {
        reloadClipboardItems(true);
    }
    applyActiveTab();
    if (previous != tab) {
        refreshRowStates();
        restoreKeyboardFocus();
    }
}

void StashDetailView::applyActiveTab() {
    for (int index = 0; index < stashDetailTabCount; ++index) {
        cards_[index]->setVisible(index == static_cast<int>(activeTab_));
    }
    tabControl_->setSelectedTab(activeTab_);
    updateCountLabel();
    if (activeTab_ != StashDetailTab::notes && isNotesEditorFocused()) {
        focusView();
    }
    auto* row = focusedRow();
    if (row) {
        auto visible = visibleRows();
        if (std::find(visible.begin(), visible.end(), row) == visible.end()) {
            focusView();
        }
    }
}

void StashDetailView::updateCountLabel() {
    std::size_t count = 0;
    switch (activeTab_) {
    case StashDetailTab::stash:
        count = stashItems_.size();
        break;
    case StashDetailTab::clipboard:
        count = clipboardItems_.size();
        break;
    case StashDetailTab::notes:
        count = platform::graphemeCount(notesEditor_->toPlainText().toStdString());
        break;
    }
    countLabel_->setText(QString::fromStdString(stashDetailCountText(activeTab_, count)));
}

// Drops: files and text join the shelf from the Stash and Clipboard tabs.

void StashDetailView::updateDropHighlight() {
    auto appearance = platform::widgetAppearance(*this);
    for (auto* card : cards_) {
        applyPerformanceCardAppearance(*card);
        if (isDropTargeted_) {
            card->setFillColor(TarvelloSettings::resolvedCGColor(
                TarvelloPalette::focusedItemFillColor(), appearance));
            card->setStrokeColor(TarvelloSettings::resolvedCGColor(
                TarvelloPalette::accentBorderColor(), appearance));
        }
        card->update();
    }
}

void StashDetailView::setDropTargeted(bool targeted) {
    if (isDropTargeted_ == targeted) {
        return;
    }
    isDropTargeted_ = targeted;
    if (handlers_.dragTarget) {
        handlers_.dragTarget(targeted);
    }
    updateDropHighlight();
}

bool StashDetailView::acceptsDrag(const QMimeData* data) const {
    return data && activeTab_ != StashDetailTab::notes && handlers_.canAcceptDrop &&
           handlers_.canAcceptDrop(*data);
}

void StashDetailView::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrag(event->mimeData())) {
        setDropTargeted(true);
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        // A refused entry leaves a highlight as it is; the next move clears it.
        event->ignore();
    }
}

void StashDetailView::dragMoveEvent(QDragMoveEvent* event) {
    bool accepted = acceptsDrag(event->mimeData());
    setDropTargeted(accepted);
    if (accepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void StashDetailView::dragLeaveEvent(QDragLeaveEvent*) {
    setDropTargeted(false);
}

void StashDetailView::dropEvent(QDropEvent* event) {
    bool taken =
        acceptsDrag(event->mimeData()) && handlers_.drop && handlers_.drop(*event->mimeData());
    setDropTargeted(false);
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Keyboard and focus.

void StashDetailView::focusView() {
    setFocus(Qt::OtherFocusReason);
}

StashItemView* StashDetailView::focusedRow() const {
    auto* row = dynamic_cast<StashItemView*>(QApplication::focusWidget());
    return row && isAncestorOf(row) ? row : nullptr;
}

bool StashDetailView::handleKeyEquivalent(std::uint16_t keyCode, std::uint64_t flags,
                                          std::optional<std::string_view> characters) {
    if (auto command = standardEditCommandForShortcut(keyCode, flags)) {
        if (performEditCommand(*command)) {
            return true;
        }
    }
    if (auto tab = stashDetailTabForKey(keyCode, flags, characters, activeTab_)) {
        selectTab(*tab);
        return true;
    }
    return false;
}

void StashDetailView::keyPressEvent(QKeyEvent* event) {
    constexpr auto modifiers =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    bool isArrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (!isArrow || (event->modifiers() & modifiers)) {
        QWidget::keyPressEvent(event);
        return;
    }
    auto visible = visibleRows();
    if (visible.empty()) {
        focusView();
        return;
    }
    std::optional<int> current;
    if (auto* row = focusedRow()) {
        auto found = std::find(visible.begin(), visible.end(), row);
        if (found != visible.end()) {
            current = static_cast<int>(found - visible.begin());
        }
    }
    int step = event->key() == Qt::Key_Down ? 1 : -1;
    if (auto target = stashDetailSteppedRow(current, step, static_cast<int>(visible.size()))) {
        focusRow(*visible[*target]);
    }
}

void StashDetailView::moveRowFocus(StashItemView& row, int step) {
    auto visible = visibleRows();
    if (visible.empty()) {
        focusView();
        return;
    }
    std::optional<int> current;
    auto found = std::find(visible.begin(), visible.end(), &row);
    if (found != visible.end()) {
        current = static_cast<int>(found - visible.begin());
    }
    if (auto target = stashDetailSteppedRow(current, step, static_cast<int>(visible.size()))) {
        focusRow(*visible[*target]);
    }
}

void StashDetailView::focusRow(StashItemView& row) {
    row.setFocus(Qt::OtherFocusReason);
    for (auto tab : {StashDetailTab::stash, StashDetailTab::clipboard}) {
        for (auto* other : rows(tab)) {
            other->setHovered(false);
        }
    }
    refreshRowStates();
    if (auto* scroll =
            dynamic_cast<QScrollArea*>(cards_[listIndex(activeTab_)]->children().value(0))) {
        scroll->ensureWidgetVisible(&row, 0, 0);
    }
}

StashDetailFocusRestoreContext StashDetailView::captureFocusRestoreContext() const {
    auto* row = focusedRow();
    auto visible = visibleRows();
    auto found = std::find(visible.begin(), visible.end(), row);
    if (!row || found == visible.end()) {
        return {};
    }
    return {row->item().id, static_cast<int>(found - visible.begin())};
}

void StashDetailView::restoreFocus(const std::optional<StashDetailFocusRestoreContext>& context) {
    if (!window()) {
        return;
    }
    auto visible = visibleRows();
    if (visible.empty()) {
        focusView();
        return;
    }
    std::vector<platform::UUID> ids;
    for (auto* row : visible) {
        ids.push_back(row->item().id);
    }
    if (auto index =
            stashDetailRestoredRow(context.value_or(StashDetailFocusRestoreContext{}), ids)) {
        focusRow(*visible[*index]);
        return;
    }
    auto* focused = QApplication::focusWidget();
    if (focused && focused != this && isAncestorOf(focused)) {
        return;
    }
    focusRow(*visible.front());
}

void StashDetailView::restoreKeyboardFocus() {
    if (activeTab_ == StashDetailTab::notes) {
        focusNotesEditor();
        return;
    }
    auto visible = visibleRows();
    auto* row = focusedRow();
    if (row && std::find(visible.begin(), visible.end(), row) != visible.end()) {
        return;
    }
    if (visible.empty()) {
        focusView();
    } else {
        focusRow(*visible.front());
    }
}

// The quick note.

bool StashDetailView::isNotesEditorFocused() const {
    auto* focused = QApplication::focusWidget();
    return focused && (focused == notesEditor_ || notesEditor_->isAncestorOf(focused));
}

void StashDetailView::focusNotesEditor() {
    if (window() && window()->isVisible() && !window()->isActiveWindow()) {
        window()->activateWindow();
    }
    notesEditor_->setFocus(Qt::OtherFocusReason);
}

void StashDetailView::applyBoundedNotesText() {
    auto text = notesEditor_->toPlainText().toStdString();
    auto cut = noteTextWithinLimit(text);
    if (cut.size() != text.size()) {
        auto cursor = notesEditor_->textCursor();
        auto end = QString::fromStdString(std::string(cut)).size();
        auto start = std::min(cursor.selectionStart(), static_cast<int>(end));
        auto length = std::min(static_cast<int>(end) - start,
                               cursor.selectionEnd() - cursor.selectionStart());
        isApplyingBoundedNotesEdit_ = true;
        notesEditor_->setPlainText(QString::fromStdString(std::string(cut)));
        cursor = notesEditor_->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        notesEditor_->setTextCursor(cursor);
        isApplyingBoundedNotesEdit_ = false;
    }
    if (handlers_.saveNote) {
        handlers_.saveNote(std::string(cut));
    }
    notesPlaceholder_->setVisible(notesEditor_->toPlainText().isEmpty());
    if (activeTab_ == StashDetailTab::notes) {
        updateCountLabel();
    }
}

void StashDetailView::commitNote() {
    if (notesEditor_->isComposing()) {
        // The composed text stays as the input method shows it; committing it takes the focus
        // away, which makes the input method commit.
        notesEditor_->clearFocus();
        QApplication::sendPostedEvents();
    }
    applyBoundedNotesText();
    notesEditor_->document()->clearUndoRedoStacks();
}

bool StashDetailView::performEditCommand(StandardEditCommand command) {
    if (activeTab_ != StashDetailTab::notes) {
        return false;
    }
    focusNotesEditor();
    switch (command) {
    case StandardEditCommand::cut:
        notesEditor_->cut();
        break;
    case StandardEditCommand::copy:
        notesEditor_->copy();
        break;
    case StandardEditCommand::paste:
        notesEditor_->paste();
        break;
    case StandardEditCommand::selectAll:
        notesEditor_->selectAll();
        break;
    case StandardEditCommand::undo:
        if (notesEditor_->document()->isUndoAvailable()) {
            notesEditor_->undo();
        }
        break;
    case StandardEditCommand::redo:
        if (notesEditor_->document()->isRedoAvailable()) {
            notesEditor_->redo();
        }
        break;
    }
    return true;
}

} // namespace tarvello
