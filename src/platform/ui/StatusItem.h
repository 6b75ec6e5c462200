#pragma once

#include "platform/core/ServiceSlot.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarvello::platform {

// What a status item says to a screen reader.
struct StatusItemAccessibility {
    std::string label;
    std::string value;
    std::string help;
    bool operator==(const StatusItemAccessibility&) const = default;
};

// One square item of the menu bar (the system tray on Linux). Removed when destroyed. Main
// thread.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    // A template image the bar tints; null shows none.
    virtual void setImage(const QImage& image) = 0;
    // Drawn like a disabled button while it still takes clicks.
    virtual void setDimmed(bool dimmed) = 0;
    virtual void setToolTip(const std::string& text) = 0;
    virtual void setAccessibility(const StatusItemAccessibility& texts) = 0;
    // Run on a click; empty clears it.
    virtual void setAction(std::function<void()> action) = 0;
};

// Makes status items; the program's puts them in the system tray.
class StatusBar {
public:
    virtual ~StatusBar() = default;
    // `autosaveName` keeps the user's placement of the item across launches where the bar can.
    virtual std::unique_ptr<StatusItem> makeSquareItem(const std::string& autosaveName) = 0;

    static StatusBar& system() { return serviceSlot().get(); }
    static ServiceSlot<StatusBar>& serviceSlot();
};

// The system tray through the toolkit. A tray that is not there shows nothing.
class QtStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> makeSquareItem(const std::string& autosaveName) override;
};

// Keeps every item's state for a test to read.
class RecordingStatusBar final : public StatusBar {
public:
    struct Item {
        std::string autosaveName;
        QImage image;
        bool dimmed = false;
        std::string toolTip;
        StatusItemAccessibility accessibility;
        std::function<void()> action;
        bool removed = false;
    };
    std::unique_ptr<StatusItem> makeSquareItem(const std::string& autosaveName) override;
    // Every item made, removed ones included, oldest first.
    const std::vector<std::shared_ptr<Item>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<Item>> items_;
};

} // namespace tarvello::platform
