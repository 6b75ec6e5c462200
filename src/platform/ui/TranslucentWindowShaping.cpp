#include "platform/ui/TranslucentWindowShaping.h"

#include "platform/ui/PopupKeyFilter.h"
#include "platform/ui/PopupPrepainting.h"
#include "platform/ui/TranslucentWindowShaper.h"
#include "platform/ui/X11Replies.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <string>

namespace tarvello::platform {

namespace {

// The screen the toolkit opened: the one the display name asks for.
int displayScreen() {
    int screen = 0;
    int display = 0;
    const char* name = std::getenv("DISPLAY");
    char* host = nullptr;
    if (!name || xcb_parse_display(name, &host, &display, &screen) == 0) {
        screen = 0;
    }
    std::free(host);
    return screen;
}

// Follows the owner of the screen's compositing-manager selection.
class CompositorWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    CompositorWatch(QApplication& application, xcb_connection_t* connection)
        : QObject(&application), connection_(connection),
          shaper_(new TranslucentWindowShaper(this)) {
        const int screen = displayScreen();
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        int index = 0;
        for (; roots.rem > 1 && index < screen; ++index) {
            xcb_screen_next(&roots);
        }
        selection_ = atomNamed(connection, "_NET_WM_CM_S" + std::to_string(index));
        // Told of each change before the owner is asked, so that none falls between.
        const auto* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (fixes && fixes->present && selection_ != XCB_ATOM_NONE) {
            std::free(xcb_xfixes_query_version_reply(
                connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
            xcb_xfixes_select_selection_input(
                connection, roots.data->root, selection_,
                XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                    XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            selectionNotify_ = fixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
            application.installNativeEventFilter(this);
        }
        shaper_->setShaping(!hasOwner());
        application.installEventFilter(shaper_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (selectionNotify_ == 0 || type != "xcb_generic_event_t") {
            return false;
        }
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == selectionNotify_) {
            auto* notice = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            if (notice->selection == selection_) {
                shaper_->setShaping(notice->subtype !=
                                        XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER ||
                                    notice->owner == XCB_WINDOW_NONE);
            }
        }
        return false;
    }

private:
    bool hasOwner() {
        if (selection_ == XCB_ATOM_NONE) {
            return false;
        }
        auto owner = selectionOwner(connection_, selection_);
        return owner && *owner != XCB_WINDOW_NONE;
    }

    xcb_connection_t* connection_;
    TranslucentWindowShaper* shaper_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    std::uint8_t selectionNotify_ = 0;
};

} // namespace

void installTranslucentWindowShaping(QApplication& application) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    installPopupPrepainting(application);
    installPopupKeyFilter(application);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) {
        new CompositorWatch(application, x11->connection());
    }
}

} // namespace tarvello::platform
