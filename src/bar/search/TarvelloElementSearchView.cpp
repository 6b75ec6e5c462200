#include "bar/search/TarvelloElementSearchView.h"

#include "bar/model/ElementSearchFilter.h"
#include "bar/search/ElementSearchChip.h"
#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/TarvelloSettingsKeyboard.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/InputSources.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvello {

namespace {

constexpr const char* placeholder = "Search elements\u2026";
constexpr const char* noMatches = "No matching elements";
constexpr double emptyLabelLeading = 2;

// The desktop's keyboard input sources; none without a desktop.
platform::InputSources* inputSources() {
    try {
        return &platform::InputSources::current();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

std::optional<ElementSearchCommand> commandForKey(const QKeyEvent& event) {
    auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) {
        return std::nullopt;
    }
    bool shifted = modifiers == Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Left:
        return shifted ? std::nullopt : std::optional(ElementSearchCommand::moveLeft);
    case Qt::Key_Up:
        return shifted ? std::nullopt : std::optional(ElementSearchCommand::moveUp);
    case Qt::Key_Right:
        return shifted ? std::nullopt : std::optional(ElementSearchCommand::moveRight);
    case Qt::Key_Down:
        return shifted ? std::nullopt : std::optional(ElementSearchCommand::moveDown);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ElementSearchCommand::insertNewline;
    case Qt::Key_Escape:
        return ElementSearchCommand::cancelOperation;
    default:
        return std::nullopt;
    }
}

} // namespace

TarvelloElementSearchView::TarvelloElementSearchView(QWidget* parent)
    : QWidget(parent), beep([] { QApplication::beep(); }) {
    setObjectName("elementSearchView");
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    searchField_ = new QLineEdit(this);
    searchField_->setObjectName("elementSearchField");
    searchField_->setPlaceholderText(QString::fromUtf8(placeholder));
    // A screen reader does not read the placeholder as the field's name.
    searchField_->setAccessibleName("Search elements");
    searchField_->setFrame(false);
    searchField_->setFont(platform::qFont(platform::systemFont(13)));
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchField_->installEventFilter(this);
    connect(searchField_, &QLineEdit::textEdited, this,
            [this](const QString& text) { applyFilter(text.toStdString()); });

    scrollView_ = new QScrollArea(this);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setWidgetResizable(false);
    scrollView_->setFocusPolicy(Qt::NoFocus);
    scrollView_->viewport()->setAutoFillBackground(false);
    scrollView_->setAutoFillBackground(false);
    chipsStack_ = new QWidget();
    auto* row = new QHBoxLayout(chipsStack_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(chipSpacing));
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    scrollView_->setWidget(chipsStack_);
    // The chips lie on the view's own ground.
    chipsStack_->setAutoFillBackground(false);

    emptyLabel_ = new QLabel(QString::fromUtf8(noMatches), this);
    emptyLabel_->setFont(platform::qFont(platform::systemFont(12)));
    emptyLabel_->hide();
    applyAppearance();
}

void TarvelloElementSearchView::present(std::vector<ElementSearchItem> items,
                                        ElementSearchCancelHandler cancel,
                                        ElementSearchSelectionHandler selectionChange) {
    onCancel = std::move(cancel);
    onSelectionChange = std::move(selectionChange);
    items_ = std::move(items);
    searchField_->clear();
    lastNotifiedItemIndex_.reset();
    applyAppearance();
    applyFilter({});
}

void TarvelloElementSearchView::dropItems() {
    onCancel = nullptr;
    onSelectionChange = nullptr;
    items_.clear();
    searchField_->clear();
    lastNotifiedItemIndex_.reset();
    applyFilter({});
}

// Filtering.

void TarvelloElementSearchView::applyFilter(const std::string& query) {
    filteredIndices_ = filterElementSearchItems(items_, query);
    rebuildChips();
    selectedIndex_ = 0;
    emptyLabel_->setVisible(filteredIndices_.empty());
    updateChipSelection();
    scrollSelectedChipToVisible();
    notifySelectionChange();
}

void TarvelloElementSearchView::rebuildChips() {
    for (auto* chip : chips_) {
        // Later: the chip may be finishing the click that led here.
        chip->onClick = nullptr;
        chipsStack_->layout()->removeWidget(chip);
        chip->hide();
        chip->deleteLater();
    }
    chips_.clear();
    QPointer<TarvelloElementSearchView> weak(this);
    for (std::size_t position = 0; position < filteredIndices_.size(); ++position) {
        const auto& item = items_[filteredIndices_[position]];
        auto* chip = new ElementSearchChip(chipsStack_);
        chip->configure(elementSearchChipText(item), item.role);
        chip->onClick = [weak, position] {
            if (weak) {
                weak->selectChip(position);
            }
        };
        chipsStack_->layout()->addWidget(chip);
        chip->show();
        chips_.push_back(chip);
    }
    layoutParts();
}

void TarvelloElementSearchView::updateChipSelection() {
    for (std::size_t position = 0; position < chips_.size(); ++position) {
        chips_[position]->setSelected(position == selectedIndex_);
    }
}

void TarvelloElementSearchView::scrollSelectedChipToVisible() {
    if (selectedIndex_ >= chips_.size()) {
        return;
    }
    chipsStack_->layout()->activate();
    scrollView_->ensureWidgetVisible(chips_[selectedIndex_], static_cast<int>(scrollMargin), 0);
}

void TarvelloElementSearchView::notifySelectionChange() {
    if (selectedIndex_ >= filteredIndices_.size()) {
        if (lastNotifiedItemIndex_) {
            lastNotifiedItemIndex_.reset();
            if (onSelectionChange) {
                onSelectionChange(std::nullopt);
            }
        }
        return;
    }
    auto index = filteredIndices_[selectedIndex_];
    if (lastNotifiedItemIndex_ == index) {
        return;
    }
    lastNotifiedItemIndex_ = index;
    if (onSelectionChange) {
        onSelectionChange(items_[index]);
    }
}

// Selection and activation.

void TarvelloElementSearchView::moveSelection(int step) {
    auto count = static_cast<long>(filteredIndices_.size());
    if (count == 0) {
        return;
    }
    selectedIndex_ =
        static_cast<std::size_t>((static_cast<long>(selectedIndex_) + step + count) % count);
    updateChipSelection();
    scrollSelectedChipToVisible();
    notifySelectionChange();
}

void TarvelloElementSearchView::selectChip(std::size_t position) {
    QPointer<TarvelloElementSearchView> alive(this);
    if (position < filteredIndices_.size()) {
        selectedIndex_ = position;
        updateChipSelection();
        scrollSelectedChipToVisible();
        notifySelectionChange();
    }
    // The selection handler may have taken the view down.
    if (alive) {
        activateSelectedItem();
    }
}

bool TarvelloElementSearchView::activateSelectedItem() {
    if (selectedIndex_ >= filteredIndices_.size()) {
        return false;
    }
    // A copy: activating may end the search and drop the items.
    auto activate = items_[filteredIndices_[selectedIndex_]].activate;
    if (activate) {
        activate();
    }
    return true;
}

bool TarvelloElementSearchView::handleCommand(ElementSearchCommand command) {
    switch (command) {
    case ElementSearchCommand::moveLeft:
    case ElementSearchCommand::moveUp:
        moveSelection(-1);
        return true;
    case ElementSearchCommand::moveRight:
    case ElementSearchCommand::moveDown:
        moveSelection(1);
        return true;
    case ElementSearchCommand::insertNewline:
        if (!activateSelectedItem() && beep) {
            beep();
        }
        return true;
    case ElementSearchCommand::cancelOperation:
        if (onCancel) {
            onCancel(true);
        }
        return true;
    }
    return false;
}

bool TarvelloElementSearchView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        if (auto command = commandForKey(*static_cast<QKeyEvent*>(event))) {
            return handleCommand(*command);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keyboard input source.

void TarvelloElementSearchView::focusSearchField() {
    if (!isVisible()) {
        return;
    }
    searchField_->setFocus(Qt::OtherFocusReason);
    if (window()->focusWidget() != searchField_) {
        return;
    }
    selectStoredInputSource();
    QPointer<TarvelloElementSearchView> weak(this);
    platform::MainQueue::async([weak] {
        if (weak) {
            weak->selectStoredInputSource();
        }
    });
}

void TarvelloElementSearchView::selectStoredInputSource() {
    if (auto* sources = inputSources()) {
        TarvelloSettings::applyLauncherSearchInputSource(*sources);
    }
}

void TarvelloElementSearchView::saveSelectedInputSource() {
    auto* sources = inputSources();
    if (sources && window()->focusWidget() == searchField_) {
        TarvelloSettings::saveLauncherSearchInputSource(*sources);
    }
}

// Drawing and layout.

void TarvelloElementSearchView::paintEvent(QPaintEvent*) {
    auto appearance = TarvelloSettings::resolvedAppearance();
    // The style can change without a palette event reaching the view; the field and the label
    // paint after it, so they still take the new colours.
    if (appliedAppearance_ != appearance) {
        resolveColors(appearance);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(ground, platform::resolvedQColor(
                                 TarvelloPalette::elementSearchBackgroundColor(), appearance));
}

void TarvelloElementSearchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void TarvelloElementSearchView::layoutParts() {
    int fieldHeight = searchField_->sizeHint().height();
    searchField_->setGeometry(static_cast<int>(margin), (height() - fieldHeight) / 2,
                              static_cast<int>(fieldWidth), fieldHeight);
    int scrollX = static_cast<int>(margin + fieldWidth + margin);
    scrollView_->setGeometry(scrollX, 0, std::max(width() - scrollX - static_cast<int>(margin), 0),
                             height());
    auto row = chipsStack_->layout()->sizeHint();
    chipsStack_->resize(row.width(), scrollView_->viewport()->height());
    int labelHeight = emptyLabel_->sizeHint().height();
    emptyLabel_->setGeometry(scrollX + static_cast<int>(emptyLabelLeading),
                             (height() - labelHeight) / 2, emptyLabel_->sizeHint().width(),
                             labelHeight);
}

void TarvelloElementSearchView::applyAppearance() {
    resolveColors(TarvelloSettings::resolvedAppearance());
    update();
}

void TarvelloElementSearchView::resolveColors(platform::Appearance appearance) {
    appliedAppearance_ = appearance;
    auto field = searchField_->palette();
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text,
                   platform::resolvedQColor(TarvelloPalette::primaryTextColor(), appearance));
    field.setColor(QPalette::PlaceholderText,
                   platform::resolvedQColor(TarvelloPalette::tertiaryLabelColor(), appearance));
    searchField_->setPalette(field);
    auto label = emptyLabel_->palette();
    label.setColor(QPalette::WindowText,
                   platform::resolvedQColor(TarvelloPalette::secondaryTextColor(), appearance));
    emptyLabel_->setPalette(label);
}

void TarvelloElementSearchView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyAppearance();
    }
    QWidget::changeEvent(event);
}

} // namespace tarvello
