#pragma once

#include <QFont>
#include <QLineEdit>
#include <QRectF>

#include <functional>

namespace tarvello {

// How the search field centres one line of text in a field taller than the line.
struct LauncherCenteredSearchFieldCell {
    // The height one line of `text` needs in `font`, whole points up; an empty field is
    // measured with "Ag".
    static double textHeight(const QFont& font, const QString& text);
    // `base` less the same inset above and below (half the spare height, whole points down,
    // never below 0), moved down half a point.
    static QRectF centeredTextFrame(const QRectF& base, double textHeight);
};

// The single-line search field of the Launcher (and of the bar's element search): a plain text
// field whose text sits centred, with a hook that runs on a click before the field takes the
// focus. Main thread.
class LauncherSearchField : public QLineEdit {
public:
    explicit LauncherSearchField(QWidget* parent = nullptr);

    // Owned by the field; the owner that installs it captures itself weakly.
    std::function<void()> onMouseDown;

    // Where the text goes in the field's current bounds.
    QRectF textFrame() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void centreText();
};

} // namespace tarvello
