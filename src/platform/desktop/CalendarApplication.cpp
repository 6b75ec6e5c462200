#include "platform/desktop/CalendarApplication.h"

namespace tarvello::platform {

namespace {

class NoCalendarApplication final : public CalendarApplication {
public:
    std::optional<std::string> showDay(CalendarDay) override {
        return "no calendar application is installed";
    }
};

} // namespace

ServiceSlot<CalendarApplication>& CalendarApplication::serviceSlot() {
    static ServiceSlot<CalendarApplication> slot(
        [] { return std::make_shared<NoCalendarApplication>(); });
    return slot;
}

CalendarApplication& CalendarApplication::current() {
    return serviceSlot().get();
}

} // namespace tarvello::platform
