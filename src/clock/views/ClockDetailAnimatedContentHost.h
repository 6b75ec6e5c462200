#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tarvello {

// Holds one content view pinned to its edges (the week strip, the month grid) and swaps it,
// sliding the new one in from the side of travel. Clips what slides.
class ClockDetailAnimatedContentHost final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* slideKey = "clockDetailNavigationSlide";
    static constexpr double slideDuration = 0.18;

    explicit ClockDetailAnimatedContentHost(QWidget* parent = nullptr);

    // Takes ownership of `view`; the previous content goes. A direction slides (+1 from the
    // right, -1 from the left; a fade with reduce motion); none or 0 swaps at once.
    void setContent(QWidget* view, std::optional<int> direction = std::nullopt);
    QWidget* content() const { return content_; }
    // The slide the next swap runs: +1, -1, or none.
    std::optional<int> pendingSlide() const { return pendingSlide_; }
    double slideOffset() const { return slideOffset_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend void applyClockDetailNavigationSlide(ClockDetailAnimatedContentHost& host,
                                                int direction);
    void layOutContent();
    void runPendingSlide();

    QPointer<QWidget> content_;
    double slideOffset_ = 0;
    std::optional<int> pendingSlide_;
};

// Adds the slide (or fade) for the next content swap of `host`.
void applyClockDetailNavigationSlide(ClockDetailAnimatedContentHost& host, int direction);

} // namespace tarvello
