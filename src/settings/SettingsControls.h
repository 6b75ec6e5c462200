#pragma once

#include "platform/core/Appearance.h"
#include "platform/ui/Fonts.h"

#include <QLabel>
#include <QPushButton>

#include <string_view>

class QCheckBox;

namespace tarvello {

// A label of a settings page: its font and a dynamic text colour, which it resolves again
// whenever its appearance may have changed. Wrapping labels are at most `maximumLines` high.
class SettingsLabel final : public QLabel {
public:
    SettingsLabel(std::string_view text, const platform::FontSpec& font, QWidget* parent = nullptr);

    void setTextColor(const platform::DynamicColor& color);
    const platform::DynamicColor& textColor() const { return color_; }
    // Wraps its text over at most that many lines (0: one line, no wrapping).
    void setMaximumLines(int lines);
    // The height for `width` within the line limit.
    int heightForWidth(int width) const override;
    void refreshColor();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    platform::DynamicColor color_;
    int maximumLines_ = 0;
    bool isRefreshing_ = false;
};

// UTF-8 text as Qt takes it.
QString qText(std::string_view text);
// The first y below the view: where a page's next row starts.
int bottomOf(const QWidget& view);

// A button's title as Qt takes it: an "&" stays an ampersand instead of marking a mnemonic.
QString buttonTitle(std::string_view title);

enum class ControlSize { regular, small };

// A rounded push button; `small` is the small control size with its smaller font.
QPushButton* makeSettingsButton(std::string_view title, QWidget* parent,
                                ControlSize size = ControlSize::regular);
QCheckBox* makeSettingsCheckbox(std::string_view title, QWidget* parent);
// The text a button shows for Return when it is enabled; the settings window presses it.
void setDefaultButtonKeyEquivalent(QPushButton& button);
bool hasDefaultButtonKeyEquivalent(const QPushButton& button);

// The widget's size for its size hint at its width, as a laid-out control takes it.
QSize preferredSize(const QWidget& widget);

} // namespace tarvello
