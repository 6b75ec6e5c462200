#pragma once

#include <QWidget>

#include <optional>
#include <string>

namespace tarvello {

// The red capsule with a count or a short text ("3", "99+", "!") over an application's icon.
// Hidden while it has no text; it sizes itself to its text and stays above its siblings.
class TarvelloNotificationBadgeView final : public QWidget {
    Q_OBJECT

public:
    // The bar's badges cast a small shadow, the Launcher's do not.
    explicit TarvelloNotificationBadgeView(bool showsShadow, QWidget* parent = nullptr);

    // Trimmed; blank counts as none. The text is drawn as given, never upper-cased.
    void setText(const std::optional<std::string>& text);
    const std::optional<std::string>& normalizedText() const { return normalizedTextStorage_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void drawBadge(QPainter& painter) const;

    std::optional<std::string> normalizedTextStorage_;
};

} // namespace tarvello
