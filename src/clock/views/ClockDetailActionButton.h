#pragma once

#include "platform/core/Appearance.h"

#include <QAbstractButton>

#include <functional>
#include <optional>
#include <string>

namespace tarvello {

// A button of the clock's cards: acts on press, never takes the keyboard (which stays with the
// detail view), shows the pointing hand. It draws a rounded fill and border with a title or a
// symbol in its tint.
class ClockDetailActionButton final : public QAbstractButton {
    Q_OBJECT

public:
    using Handler = std::function<void(ClockDetailActionButton&)>;

    explicit ClockDetailActionButton(Handler actionHandler, QWidget* parent = nullptr);

    void setActionHandler(Handler handler) { actionHandler_ = std::move(handler); }
    // The look; colours resolve under the button's appearance when it draws.
    void setLook(platform::DynamicColor fill, platform::DynamicColor border,
                 platform::DynamicColor tint, double cornerRadius);
    void setSymbolName(std::string name, double pointSize);
    const std::string& symbolName() const { return symbolName_; }
    const platform::DynamicColor& tint() const { return tint_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Handler actionHandler_;
    platform::DynamicColor fill_;
    platform::DynamicColor border_;
    platform::DynamicColor tint_;
    double cornerRadius_ = 10;
    std::string symbolName_;
    double symbolPointSize_ = 9;
};

} // namespace tarvello
