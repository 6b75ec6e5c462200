#pragma once

#include <QAbstractButton>

#include <string>

namespace tarvello {

// One tab of the preferences toolbar: its symbol over its label, filled while it is the
// selected tab.
class PreferencesToolbarButton final : public QAbstractButton {
public:
    static constexpr int width = 64;
    static constexpr int height = 48;

    PreferencesToolbarButton(std::string label, std::string symbolName, QWidget* parent = nullptr);

    const std::string& symbolName() const { return symbolName_; }
    QSize sizeHint() const override { return {width, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbolName_;
};

} // namespace tarvello
