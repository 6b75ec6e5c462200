#pragma once

#include "platform/ui/KeyInput.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tarvello {

// The one panel the detail contents show in: frameless, above other windows, 448 × 574, able to
// take the keyboard. Escape goes to `cancelOperationHandler` first and closes through
// `cancelHandler` unless that took it; keys with Command, Control or Option go to
// `keyEquivalentHandler` before the focused view sees them. Main thread.
class TarvelloDetailPanel final : public QWidget {
    Q_OBJECT

public:
    TarvelloDetailPanel();
    ~TarvelloDetailPanel() override;

    std::function<void()> cancelHandler;
    std::function<bool()> cancelOperationHandler;
    std::function<bool(const platform::KeyInput&)> keyEquivalentHandler;
    // The panel became the key window (true) or stopped being it.
    std::function<void(bool)> keyStateDidChange;

    // Shows `view` as the whole content; the view stays its owner's.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content_; }
    // Gives the view back to its owner, hidden.
    void removeContentView();
    bool isKey() const { return isActiveWindow(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static bool isEscape(const QKeyEvent& event);
    // True when the panel took the key.
    bool handleEscape(QKeyEvent& event);
    // True when the panel took the key.
    bool handleKey(const QKeyEvent& event);

    QPointer<QWidget> content_;
    int escapesAwaitingTheirPress_ = 0;
};

} // namespace tarvello
