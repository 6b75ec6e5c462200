#pragma once

#include <QComboBox>

#include <optional>
#include <string>

namespace tarvello {

// A metric slot's pop-up over the grouped metric menu: headers are disabled, groups are apart,
// metrics are indented in the open list and drawn plain in the closed button.
class BarMetricPopup final : public QComboBox {
public:
    explicit BarMetricPopup(QWidget* parent = nullptr);

    // The raw value of the chosen item; none for a header, a separator or no selection.
    std::optional<std::string> selectedRawValue() const;
    // Selects the first item carrying `rawValue`; without one the selection stays.
    void selectRawValue(const std::string& rawValue);
    // The metric title the closed button shows.
    QString selectedTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvello
