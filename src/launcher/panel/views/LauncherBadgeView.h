#pragma once

#include <QRectF>
#include <QWidget>

#include <optional>
#include <string>

namespace tarvello {

// The capsule with a badge letter (or another short text) that badge mode puts on grid tiles
// and sidebar rows. It has no size of its own: its owner sizes it. Hidden while its text is
// blank. Main thread.
class LauncherBadgeView final : public QWidget {
public:
    explicit LauncherBadgeView(double fontSize, QWidget* parent = nullptr);

    double fontSize() const { return fontSize_; }
    const std::optional<std::string>& text() const { return text_; }
    // Kept as given; blank hides the view.
    void setText(std::optional<std::string> text);

    // The capsule inside `bounds`: half a point in from every side, rounded by half its height.
    static QRectF capsuleRect(const QRectF& bounds);
    // Letters are centred on their ink, digits and symbols on their metrics.
    static bool centersOptically(const std::string& normalizedText);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawBadge(QPainter& painter) const;

    double fontSize_;
    std::optional<std::string> text_;
};

} // namespace tarvello
