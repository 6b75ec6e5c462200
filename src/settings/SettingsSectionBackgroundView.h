#pragma once

#include <QWidget>

namespace tarvello {

// The rounded card behind a group of settings controls. It never takes a click: clicks go to
// the controls over it or to the page behind it.
class SettingsSectionBackgroundView final : public QWidget {
public:
    static constexpr double cornerRadius = 10;

    explicit SettingsSectionBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarvello
