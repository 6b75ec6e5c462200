#pragma once

#include "platform/core/Appearance.h"

#include <QAbstractButton>

namespace tarvello {

// One dot of the page indicator under the grid: 14 × 14 pt, a 7 pt dot for the page shown, 6 pt
// for the others, brighter under the pointer; drawn at 35 % while disabled. Its owner gives it
// the page index as its tag. Main thread.
class LauncherPageDotButton final : public QAbstractButton {
public:
    LauncherPageDotButton();

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isCurrentPage() const { return isCurrentPage_; }
    void setCurrentPage(bool current) { isCurrentPage_ = current; }
    bool isHovered() const { return isHovered_; }

    void updateDot();
    void refreshHoverFromMouseLocation();
    double dotSize() const { return dotSize_; }
    const platform::RGBAColor& dotColor() const { return dotColor_; }
    double alphaValue() const { return isEnabled() ? 1.0 : 0.35; }

    static platform::RGBAColor dotColor(bool isCurrentPage, bool isHovered,
                                        platform::Appearance appearance);

    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    int tag_ = 0;
    bool isCurrentPage_ = false;
    bool isHovered_ = false;
    double dotSize_ = 6;
    platform::RGBAColor dotColor_;
};

} // namespace tarvello
