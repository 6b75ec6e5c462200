#pragma once

#include "platform/core/ApplicationAppearance.h"

#include <QObject>

#include <memory>

class QWidget;

namespace tarvello::platform {

// The application's appearance on Qt. The system appearance is read from the application
// palette (the platform theme's, or whatever the desktop sets), which this class never
// changes; a forced appearance is a palette and a marker on each top-level window instead, and
// windows created later receive it when they are first polished. Main thread.
class QtApplicationAppearance final : public QObject, public ApplicationAppearance {
    Q_OBJECT

public:
    // Needs a running QApplication.
    QtApplicationAppearance();
    ~QtApplicationAppearance() override;

    Appearance effectiveAppearance() const override;
    bool canProvide(Appearance appearance) const override;
    void setForcedAppearance(std::optional<Appearance> appearance) override;
    std::optional<Appearance> forcedAppearance() const override;

    // The appearance of `window` alone (or of a view and what it holds): none lets it follow
    // the application, or the window that holds the view.
    static void setWindowAppearance(QWidget& window, std::optional<Appearance> appearance);
    // What `setWindowAppearance` last gave the widget itself; none when it follows.
    static std::optional<Appearance> windowAppearance(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance systemAppearance() const;
    void postIfChanged(Appearance before);

    std::optional<Appearance> forced_;
    Appearance lastSystem_;
};

// What `widget` draws in: the appearance set on it or the nearest view holding it, up to its
// window, else the application's.
Appearance widgetAppearance(const QWidget& widget);

// Installs the Qt appearance as the application's; call once the QApplication exists, before
// the interface style is first applied. Starts reading the symbols' font off the main thread.
std::shared_ptr<QtApplicationAppearance> installQtApplicationAppearance();

} // namespace tarvello::platform
