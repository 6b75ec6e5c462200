#pragma once

#include "clock/ClockDetailCreation.h"
#include "clock/views/ClockDetailCreateItemFormView.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace tarvello {

class InsetRoundedView;

// The create-item sheet laid over the clock's detail view: a dimmed backdrop and a card with a
// heading, the form and Cancel and Create. Escape is Cancel and Return is Create wherever the
// focus is in the sheet; while the sheet is in a window, Tab and Shift-Tab in that window go
// round its controls (the form's that take input now, then the two buttons). Main thread.
class ClockDetailCreateItemOverlayView final : public QWidget {
public:
    static constexpr int cardWidth = 400;
    static constexpr int eventCardHeight = 410;
    static constexpr int reminderCardHeight = 374;
    static constexpr int cardCentreDrop = 12;
    static constexpr int cornerRadius = 22;
    static constexpr int cardInset = 22;
    static constexpr QSize buttonSize{112, 32};
    static constexpr int buttonGap = 12;
    static constexpr int buttonBottomInset = 24;

    explicit ClockDetailCreateItemOverlayView(ClockDetailCreationContext context,
                                              QWidget* parent = nullptr);
    ~ClockDetailCreateItemOverlayView() override;

    std::function<void()> cancelHandler;
    std::function<void()> createHandler;

    void handleCancel();
    void handleCreate();
    // Colours for the overlay's appearance now; the detail view calls it when that changes.
    void applyAppearanceColors();

    ClockDetailCreateItemFormView& formView() const { return *formView_; }
    InsetRoundedView& cardView() const { return *cardView_; }
    QLabel& titleLabel() const { return *titleLabel_; }
    QLabel& subtitleLabel() const { return *subtitleLabel_; }
    QPushButton& cancelButton() const { return *cancelButton_; }
    QPushButton& createButton() const { return *createButton_; }

    // The form's focusable controls, then Cancel and Create.
    std::vector<QWidget*> keyViewLoop() const;
    void moveFocus(bool backwards);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void layOutCard();
    void installTabMonitor();
    void removeTabMonitor();
    bool handleMonitoredKey(const QKeyEvent& key);

    ClockDetailCreationContext context_;
    ClockDetailCreateItemFormView* formView_ = nullptr;
    InsetRoundedView* cardView_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* subtitleLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* createButton_ = nullptr;
    bool isMonitoringTabs_ = false;
};

} // namespace tarvello
