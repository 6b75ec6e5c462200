#include "foundation/views/PassivePanelButton.h"

namespace tarvello {

PassivePanelButton::PassivePanelButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PassivePanelButton::paintEvent(QPaintEvent*) {
    // Strips and dividers draw nothing of their own; their children do.
}

} // namespace tarvello
