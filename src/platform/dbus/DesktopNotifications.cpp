#include "platform/dbus/DesktopNotifications.h"

#include <cstdint>
#include <vector>

namespace tarvello::platform {

bool showDesktopNotification(const DBusConnection& session, const std::string& summary,
                             const std::string& body, double timeoutSeconds) {
    constexpr const char* service = "org.freedesktop.Notifications";
    // Application name, no notice replaced, no icon, no actions or hints, the service's own
    // display time.
    return session
        .call({service,
               "/org/freedesktop/Notifications",
               service,
               "Notify",
               {std::string("Tarvello"), std::uint32_t(0), std::string(), summary, body,
                std::vector<std::string>{}, DBusVariantDictionary{}, std::int32_t(-1)}},
              timeoutSeconds)
        .succeeded();
}

} // namespace tarvello::platform
