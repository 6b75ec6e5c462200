#pragma once

#include <QObject>
#include <QPointer>
#include <QRegion>

#include <optional>
#include <vector>

class QWidget;

namespace tarvello::platform {

// Where no compositing manager blends a translucent window into the screen, the display shows
// its transparent pixels black. While shaping, each translucent top-level window is cut to its
// painted pixels, read after its paints: all of them after it is shown, else the part painted,
// once per turn of the event loop however many paints came. A window with a mask of its own
// keeps it.
class TranslucentWindowShaper final : public QObject {
public:
    explicit TranslucentWindowShaper(QObject* parent = nullptr);

    ~TranslucentWindowShaper() override;

    // Off while a compositing manager blends windows: the shapes given are taken back.
    void setShaping(bool shaping);
    bool isShaping() const { return shaping_; }
    // Whether some shaper cuts windows now: a translucent fill is not blended but shown or cut.
    static bool windowsAreCut() { return shapingCount_ > 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Window {
        QPointer<QWidget> widget;
        std::optional<QRegion> shape; // none: left whole
        QRegion painted;
        bool whole = true; // all of it to be read again
        bool pending = false;
        bool cutPending = false; // mapped with nothing in sight, its cut queued
    };

    Window* find(const QWidget& window);
    Window& entry(QWidget& window);
    void forget(const QWidget& window);
    void schedule(Window& entry);
    void notePainted(QWidget& widget, const QRegion& region);
    void reshape(QWidget& window);
    void shapeAhead(QWidget& window, bool mapping);
    void cutMapped(QWidget& window);
    QRegion opaqueRegion(QWidget& window, const QRegion& area);
    QRegion renderedOpaque(QWidget& window, const QRegion& area);
    static bool shapes(const QWidget& window);
    static void applyShape(QWidget& window, const QRegion& shape);

    std::vector<Window> windows_;
    bool shaping_ = true;
    bool rendering_ = false;
    static inline int shapingCount_ = 0;
};

} // namespace tarvello::platform
