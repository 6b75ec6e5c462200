#include "performance/views/PerformanceDiskSelectorPopUpButton.h"

#include "foundation/TarvelloPalette.h"
#include "foundation/TarvelloSettingsInterfaceStyle.h"
#include "foundation/views/Capsule.h"
#include "performance/views/PerformancePalette.h"
#include "platform/ui/AppearancePalettes.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/QtApplicationAppearance.h"
#include "platform/ui/SymbolImage.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>

#include <algorithm>
#include <utility>

namespace tarvello {

namespace {

constexpr int registryEntryRole = Qt::UserRole + 1;

QColor resolved(const platform::DynamicColor& color) {
    return platform::toQColor(TarvelloSettings::resolvedCGColor(color));
}

QIcon symbolIcon(std::string_view name) {
    auto symbol = platform::SymbolImage::named(name, 12, platform::FontWeight::medium);
    if (!symbol) {
        return {};
    }
    return QIcon(QPixmap::fromImage(
        symbol->image(resolved(PerformancePalette::performanceSecondaryLabelColor()), 2)));
}

} // namespace

PerformanceDiskSelectorPopUpButton::PerformanceDiskSelectorPopUpButton(QWidget* parent)
    : QComboBox(parent), model_(new QStandardItemModel(this)) {
    setModel(model_);
    setFont(platform::qFont(platform::systemFont(11)));
    setIconSize(QSize(14, 14));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumWidth(narrowestWidth);
    setMaximumWidth(widestWidth);
    setFixedHeight(controlHeight);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName("Physical disk");
    setAccessibleDescription("Choose the physical disk shown in the I/O graph");
    connect(this, &QComboBox::activated, this, [this](int index) { handleSelection(index); });
    updateDevices({}, PerformanceDiskSamplingState::notRequested, std::nullopt);
}

void PerformanceDiskSelectorPopUpButton::updateDevices(
    const std::vector<PerformanceDiskDeviceSnapshot>& devices, PerformanceDiskSamplingState state,
    std::optional<std::uint64_t> selectedRegistryEntryID) {
    selection_ = resolveDiskSelection(devices, state, selectedRegistryEntryID,
                                      selection_.selectedRegistryEntryID);
    if (menuSignature_ != selection_.signature) {
        menuSignature_ = selection_.signature;
        rebuildMenu();
    } else {
        syncMenuSelection();
    }
    applyLook();
}

void PerformanceDiskSelectorPopUpButton::rebuildMenu() {
    // Replacing the list under the user's pointer would lose the pick: it waits until it closes.
    if (isPopupShown_) {
        needsRebuild_ = true;
        return;
    }
    needsRebuild_ = false;
    model_->clear();
    const auto& items = menuSignature_->items;
    if (items.empty()) {
        auto text = QString::fromUtf8(diskSamplingStateText(menuSignature_->samplingState).data());
        auto* item = new QStandardItem(symbolIcon("externaldrive.badge.questionmark"), text);
        item->setToolTip(text);
        item->setEnabled(false);
        model_->appendRow(item);
        setCurrentIndex(0);
        return;
    }
    for (const auto& signature : items) {
        auto* item = new QStandardItem(symbolIcon(diskLocationSymbolName(signature.location)),
                                       QString::fromStdString(signature.title));
        item->setToolTip(QString::fromStdString(signature.toolTip));
        item->setData(QVariant::fromValue<qulonglong>(signature.registryEntryID),
                      registryEntryRole);
        model_->appendRow(item);
    }
    syncMenuSelection();
}

void PerformanceDiskSelectorPopUpButton::syncMenuSelection() {
    const auto& selected = selection_.selectedRegistryEntryID;
    if (selection_.samplingState != PerformanceDiskSamplingState::available || !selected ||
        needsRebuild_) {
        return;
    }
    for (int index = 0; index < model_->rowCount(); ++index) {
        if (registryEntryIDAt(index) == selected) {
            setCurrentIndex(index);
            return;
        }
    }
}

std::optional<std::uint64_t>
PerformanceDiskSelectorPopUpButton::registryEntryIDAt(int index) const {
    auto value = model_->index(index, 0).data(registryEntryRole);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.value<qulonglong>();
}

void PerformanceDiskSelectorPopUpButton::handleSelection(int index) {
    auto picked = registryEntryIDAt(index);
    const auto& devices = selection_.devices;
    bool listed = picked && std::any_of(devices.begin(), devices.end(), [&](const auto& device) {
                      return device.registryEntryID == *picked;
                  });
    if (selection_.samplingState != PerformanceDiskSamplingState::available || !listed) {
        syncMenuSelection();
        return;
    }
    auto previous = std::exchange(selection_.selectedRegistryEntryID, picked);
    syncMenuSelection();
    applyLook();
    if (previous != picked && selectionDidChange) {
        selectionDidChange(picked);
    }
}

void PerformanceDiskSelectorPopUpButton::applyLook() {
    auto look = diskSelectorLook(selection_);
    tint_ = look.tint;
    setToolTip(QString::fromStdString(look.toolTip));
    accessibleValue_ = QString::fromStdString(look.accessibleValue);
    update();
}

void PerformanceDiskSelectorPopUpButton::refreshAppearance() {
    if (menuSignature_) {
        rebuildMenu(); // the symbols are drawn in the appearance's colour
    }
    applyLook();
}

// A capsule in the card's own colours: the disk's symbol and name in its tint, then a chevron.
void PerformanceDiskSelectorPopUpButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto appearance = platform::widgetAppearance(*this);
    auto bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    drawCapsule(painter, bounds,
                platform::resolvedQColor(TarvelloPalette::itemBackgroundColor(), appearance));
    auto tint = platform::resolvedQColor(tint_, appearance);
    constexpr double padding = 8;
    constexpr double symbolSide = 12;
    constexpr double chevronSide = 9;
    double x = padding;
    auto symbolName = diskLocationSymbolName(
        registryEntryIDAt(currentIndex()) ? selectedLocation() : PerformanceDiskLocation::unknown);
    if (auto symbol = platform::SymbolImage::named(symbolName, symbolSide)) {
        symbol->draw(painter, QRectF(x, (height() - symbolSide) / 2.0, symbolSide, symbolSide),
                     tint);
        x += symbolSide + 5;
    }
    auto chevronX = width() - padding - chevronSide;
    if (auto chevron = platform::SymbolImage::named("chevron.down", chevronSide)) {
        chevron->draw(painter,
                      QRectF(chevronX, (height() - chevronSide) / 2.0, chevronSide, chevronSide),
                      platform::resolvedQColor(PerformancePalette::performanceSecondaryLabelColor(),
                                               appearance));
    }
    painter.setFont(font());
    painter.setPen(tint);
    QRectF textFrame(x, 0, std::max(chevronX - 4 - x, 0.0), height());
    auto text = fontMetrics().elidedText(currentText(), Qt::ElideMiddle,
                                         static_cast<int>(textFrame.width()));
    painter.drawText(textFrame, Qt::AlignLeft | Qt::AlignVCenter, text);
}

PerformanceDiskLocation PerformanceDiskSelectorPopUpButton::selectedLocation() const {
    for (const auto& device : selection_.devices) {
        if (device.registryEntryID == selection_.selectedRegistryEntryID) {
            return device.location;
        }
    }
    return PerformanceDiskLocation::unknown;
}

QSize PerformanceDiskSelectorPopUpButton::sizeHint() const {
    // Symbol, text and chevron, within the allowed widths.
    auto text = fontMetrics().horizontalAdvance(currentText());
    return {std::clamp(8 + 12 + 5 + text + 4 + 9 + 8, narrowestWidth, widestWidth), controlHeight};
}

void PerformanceDiskSelectorPopUpButton::showPopup() {
    isPopupShown_ = true;
    QComboBox::showPopup();
}

void PerformanceDiskSelectorPopUpButton::hidePopup() {
    QComboBox::hidePopup();
    isPopupShown_ = false;
    if (needsRebuild_) {
        rebuildMenu();
        applyLook();
    }
}

} // namespace tarvello
