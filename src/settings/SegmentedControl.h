#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace tarvello {

// A row of text segments of which at most one is selected (select-one tracking). A click on a
// segment selects it and then calls `onAction`; setting the selection from code calls nothing.
class SegmentedControl final : public QWidget {
public:
    struct Segment {
        std::string label;
        double width = 0; // points; 0 sizes it to its label
    };

    static constexpr int height = 24;

    explicit SegmentedControl(std::vector<Segment> segments, QWidget* parent = nullptr);

    int segmentCount() const { return static_cast<int>(segments_.size()); }
    // -1 when none is selected.
    int selectedSegment() const { return selected_; }
    // An index outside the segments selects none.
    void setSelectedSegment(int index);
    const std::string& label(int index) const;
    // The segment's frame in the control.
    QRectF segmentFrame(int index) const;

    std::function<void()> onAction;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double segmentWidth(int index) const;
    int segmentAt(QPointF point) const;
    void choose(int index);

    std::vector<Segment> segments_;
    int selected_ = -1;
    int pressed_ = -1;
};

} // namespace tarvello
