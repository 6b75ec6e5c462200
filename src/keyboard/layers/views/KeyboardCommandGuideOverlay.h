#pragma once

#include "keyboard/KeyboardLayerServices.h"
#include "keyboard/layers/KeyboardCommandGuideLayout.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace tarvello {

// Draws, of all the guide's pills, those on its own display. Click-through.
class GuideContentView final : public QWidget {
    Q_OBJECT

public:
    explicit GuideContentView(QWidget* parent = nullptr);

    void setPills(std::vector<GuidePill> pills, platform::ScreenPoint screenOrigin);
    const std::vector<GuidePill>& pills() const { return pills_; }
    platform::ScreenPoint screenOrigin() const { return screenOrigin_; }
    // The pills that fall on this view, in its own bottom-left coordinates.
    std::vector<platform::ScreenRect> visiblePillFrames() const;

    // The drawn width of a pill's content.
    static double measure(const GuidePillContent& content);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<GuidePill> pills_;
    platform::ScreenPoint screenOrigin_;
};

// The "?" guide of scroll mode: one transparent, click-through panel over each display,
// ordered front and out, never closed. Main thread.
class KeyboardCommandGuideOverlay final : public KeyboardLayerServices::CommandGuide {
public:
    struct ScreenPanel {
        std::unique_ptr<QWidget> panel;
        GuideContentView* view = nullptr;
    };

    KeyboardCommandGuideOverlay();
    ~KeyboardCommandGuideOverlay() override;

    void show(const KeyboardLayerServices::CommandGuideRequest& request) override;
    void hide() override;
    bool isVisible() const override { return isVisible_; }

    // Grows the panels to at least `count`; they never shrink.
    void ensureScreenPanels(std::size_t count);
    const std::vector<ScreenPanel>& screenPanels() const { return screenPanels_; }

private:
    std::vector<ScreenPanel> screenPanels_;
    bool isVisible_ = false;
};

} // namespace tarvello
