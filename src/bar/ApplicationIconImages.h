#pragma once

#include "platform/desktop/ApplicationIcon.h"

#include <QImage>

#include <map>

namespace tarvello {

// The pictures of application icons: a bundle's icon from the file at its path, else the
// symbol named by the icon (a generic window symbol when neither draws). One picture per icon
// object and size, kept as long as the icon lives. Main thread.
class ApplicationIconImages final {
public:
    static ApplicationIconImages& shared();
    // What the first bundle icon needs, made ready while the bar is built rather than at its
    // first paint, which it cost tens of milliseconds: the file type database, read on a worker,
    // and the icon theme. Once per process.
    static void prepare();

    // `points` square, `scale` device pixels per point; null for no icon.
    QImage image(const platform::ApplicationIconRef& icon, double points, double scale);

private:
    struct Key {
        const platform::ApplicationIcon* icon;
        int pixels;
        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        std::weak_ptr<const platform::ApplicationIcon> icon;
        QImage image;
    };

    std::map<Key, Entry> images_;
};

// An icon's copy as an application that does not respond shows it: no colour, a little darker.
QImage makeDesaturatedIcon(const QImage& image);

} // namespace tarvello
