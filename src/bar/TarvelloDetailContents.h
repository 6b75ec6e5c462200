#pragma once

#include "keyboard/KeyShortcuts.h"
#include "performance/sampling/PerformanceDetailTab.h"
#include "platform/ui/KeyInput.h"
#include "stash/StashItem.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QToolButton;

namespace tarvello {

class BarPanel;
class ClockDetailViewController;
class PerformanceDetailViewController;
class StashDetailViewController;

// What a detail content may adopt beyond being shown: a lock button the host wires and draws,
// a way to put the keyboard focus back inside it, its own Escape handling.
class TarvelloDetailLockToggling {
public:
    virtual ~TarvelloDetailLockToggling() = default;
    virtual QAbstractButton& lockToggleButton() = 0;
};

class TarvelloDetailKeyboardFocusRestoring {
public:
    virtual ~TarvelloDetailKeyboardFocusRestoring() = default;
    virtual void restoreKeyboardFocus() = 0;
};

class TarvelloDetailCancelHandling {
public:
    virtual ~TarvelloDetailCancelHandling() = default;
    // True when the content handled Escape itself.
    virtual bool handleCancelOperation() = 0;
};

// One content of the detail panel as the host drives it: its view, told when it shows above a
// bar and when it hides, offered the panel's key equivalents. Main thread.
class TarvelloDetailContent {
public:
    virtual ~TarvelloDetailContent() = default;

    // Built on first use; the host puts it into the panel and takes it out again.
    virtual QWidget& view() = 0;
    virtual void willShow(BarPanel& bar) = 0;
    virtual void willHide() = 0;
    // Keys the host did not take; false leaves them to the view.
    virtual bool handleKeyEquivalent(const platform::KeyInput& key) = 0;
};

// The performance detail: monitoring while shown, Command with a digit or Shift-Command with a
// bracket selects its tabs.
class PerformanceDetailContent final : public TarvelloDetailContent,
                                       public TarvelloDetailLockToggling {
public:
    PerformanceDetailContent();
    ~PerformanceDetailContent() override;

    QWidget& view() override;
    void willShow(BarPanel& bar) override;
    void willHide() override;
    bool handleKeyEquivalent(const platform::KeyInput& key) override;
    QAbstractButton& lockToggleButton() override;

    PerformanceDetailViewController& controller() { return *controller_; }
    void selectTab(PerformanceDetailTab tab);

private:
    std::unique_ptr<PerformanceDetailViewController> controller_;
};

// The clock detail: a fresh view for each presentation, loading the selected day; its own
// keys, its lock button, its focus and its Escape for the create sheet.
class ClockDetailContent final : public TarvelloDetailContent,
                                 public TarvelloDetailLockToggling,
                                 public TarvelloDetailKeyboardFocusRestoring,
                                 public TarvelloDetailCancelHandling {
public:
    explicit ClockDetailContent(std::function<void()> beep);
    ~ClockDetailContent() override;

    QWidget& view() override;
    void willShow(BarPanel& bar) override;
    void willHide() override;
    bool handleKeyEquivalent(const platform::KeyInput& key) override;
    QAbstractButton& lockToggleButton() override;
    void restoreKeyboardFocus() override;
    bool handleCancelOperation() override;

    ClockDetailViewController& controller() { return *controller_; }

private:
    std::shared_ptr<ClockDetailViewController> controller_;
};

// The Stash detail: the shelf, the clipboard history and the quick note of the bar it shows
// above; its tab and edit keys, its lock button and its focus.
class StashDetailContent final : public TarvelloDetailContent,
                                 public TarvelloDetailLockToggling,
                                 public TarvelloDetailKeyboardFocusRestoring,
                                 public TarvelloDetailCancelHandling {
public:
    explicit StashDetailContent(std::function<std::vector<StashItem>()> demoStashItems);
    ~StashDetailContent() override;

    QWidget& view() override;
    void willShow(BarPanel& bar) override;
    void willHide() override;
    bool handleKeyEquivalent(const platform::KeyInput& key) override;
    QAbstractButton& lockToggleButton() override;
    void restoreKeyboardFocus() override;
    bool handleCancelOperation() override { return false; }

    StashDetailViewController& controller() { return *controller_; }
    // How often the host asked for the keyboard focus.
    int focusRestores = 0;

private:
    std::unique_ptr<StashDetailViewController> controller_;
};

} // namespace tarvello
