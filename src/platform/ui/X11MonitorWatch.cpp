#include "platform/ui/X11MonitorWatch.h"

#include "platform/ui/NamedSingleShot.h"
#include "platform/ui/X11Monitors.h"

#include <QCoreApplication>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tarvello::platform {

X11MonitorWatch::X11MonitorWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    auto* connection = toolkitX11Connection();
    auto* randr = connection ? xcb_get_extension_data(connection, &xcb_randr_id) : nullptr;
    if (!randr || !randr->present) {
        return;
    }
    // The toolkit already asks for RandR's notifications and the root's property changes.
    randrEvents_ = randr->first_event;
    const char* name = "_NET_WORKAREA";
    auto* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    workAreaAtom_ = atom ? atom->atom : 0;
    std::free(atom);
    holdX11MonitorLayout(true);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11MonitorWatch::~X11MonitorWatch() {
    if (randrEvents_ != 0) {
        if (auto* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(this);
        }
        holdX11MonitorLayout(false);
    }
}

bool X11MonitorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    auto type = std::uint8_t(event->response_type & ~0x80);
    bool randrChange = type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                       type == randrEvents_ + XCB_RANDR_NOTIFY;
    bool workAreaChange =
        type == XCB_PROPERTY_NOTIFY && workAreaAtom_ != 0 &&
        reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == workAreaAtom_;
    if (!randrChange && !workAreaChange) {
        return false;
    }
    forgetX11MonitorLayout();
    // One reading for a burst: the toolkit reads its events in batches.
    if (!pending_) {
        pending_ = true;
        singleShot(0, this, [this] {
            pending_ = false;
            changed_();
        });
    }
    return false;
}

} // namespace tarvello::platform
