#pragma once

#include <QWidget>

#include <optional>
#include <vector>

namespace tarvello {

// A page of the performance detail: views stacked top to bottom across its whole width, each
// a fixed height (or hidden, taking no room) or, for at most one, the room the others leave.
class PerformancePageView final : public QWidget {
public:
    explicit PerformancePageView(QWidget* parent = nullptr) : QWidget(parent) {}

    // `height` none: the view takes what is left. A view hidden on purpose and its gap take no
    // room unless it `keepsRoomWhenHidden`.
    void addRow(QWidget* view, std::optional<int> height, int gapBefore = 0,
                bool keepsRoomWhenHidden = false);
    void layOutRows();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        QWidget* view;
        std::optional<int> height;
        int gapBefore;
        bool keepsRoomWhenHidden;
    };
    std::vector<Row> rows_;
};

} // namespace tarvello
