#pragma once

#include <QAbstractButton>

namespace tarvello {

// A button of the bar: a click acts at once and never takes keyboard focus from the
// application the user works in. Right clicks travel on to the bar.
class PassivePanelButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PassivePanelButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvello
