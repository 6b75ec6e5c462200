#pragma once

#include "performance/views/PerformanceAppearanceRefreshable.h"
#include "performance/views/PerformanceDiskSelectorMenu.h"

#include <QComboBox>

#include <functional>
#include <optional>

class QStandardItemModel;

namespace tarvello {

// The Disk page's pop-up of physical disks, which picks the disk its graph shows. Its list is
// rebuilt only when the disks or the sampling state change, and never while it is open; the
// page passes its remembered disk in on every sample and reads the resolved one back. Tells
// the page only of a different disk the user picked. Main thread.
class PerformanceDiskSelectorPopUpButton final : public QComboBox,
                                                 public PerformanceAppearanceRefreshable {
public:
    static constexpr int narrowestWidth = 120;
    static constexpr int widestWidth = 210;
    static constexpr int controlHeight = 22;

    explicit PerformanceDiskSelectorPopUpButton(QWidget* parent = nullptr);

    void updateDevices(const std::vector<PerformanceDiskDeviceSnapshot>& devices,
                       PerformanceDiskSamplingState state,
                       std::optional<std::uint64_t> selectedRegistryEntryID);
    // The user picked the item at `index`.
    void handleSelection(int index);
    void refreshAppearance() override;

    std::function<void(std::optional<std::uint64_t>)> selectionDidChange;
    std::optional<std::uint64_t> selectedRegistryEntryID() const {
        return selection_.selectedRegistryEntryID;
    }
    PerformanceDiskSamplingState samplingState() const { return selection_.samplingState; }
    const std::vector<PerformanceDiskDeviceSnapshot>& devices() const { return selection_.devices; }
    QStandardItemModel& menuModel() const { return *model_; }
    // The registry entry of the item at `index`; none for the placeholder.
    std::optional<std::uint64_t> registryEntryIDAt(int index) const;
    QString accessibleValue() const { return accessibleValue_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildMenu();
    void syncMenuSelection();
    void applyLook();
    PerformanceDiskLocation selectedLocation() const;

    QStandardItemModel* model_;
    PerformanceDiskSelection selection_;
    std::optional<PerformanceDiskMenuSignature> menuSignature_;
    bool isPopupShown_ = false;
    bool needsRebuild_ = false;
    QString accessibleValue_;
    platform::DynamicColor tint_;
};

} // namespace tarvello
