#pragma once

#include <QWidget>

#include <cstddef>
#include <optional>
#include <string>

namespace tarvello {

// One key badge: an 18 × 18 capsule in the inverted badge colours with its label ("a" shows
// as "A"). Hidden while it has no text; clicks pass through it. Main thread.
class TarvelloShortcutBadgeView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double side = 18;

    explicit TarvelloShortcutBadgeView(QWidget* parent = nullptr);

    // Trimmed; blank counts as none. The same text again changes nothing, not even a redraw.
    void setBadgeText(const std::optional<std::string>& text);
    const std::optional<std::string>& textStorage() const { return textStorage_; }
    // How often a new text asked for a redraw.
    std::size_t redrawRequests() const { return redrawRequests_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<std::string> textStorage_;
    std::size_t redrawRequests_ = 0;
};

} // namespace tarvello
