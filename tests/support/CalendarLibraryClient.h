#pragma once

#include <libecal/libecal.h>

#include <string>

namespace tarvello::testing {

// Another client of the desktop's calendar service: its own client library, on one calendar or
// task list, as another program would write and read it.
class CalendarLibraryClient final {
public:
    CalendarLibraryClient(const std::string& sourceUID, ECalClientSourceType type);
    ~CalendarLibraryClient();
    CalendarLibraryClient(const CalendarLibraryClient&) = delete;
    CalendarLibraryClient& operator=(const CalendarLibraryClient&) = delete;

    bool isOpen() const { return client_ != nullptr; }
    // The iCalendar text of the object with this UID (the master of a series, or the changed
    // occurrence of this RECURRENCE-ID), its lines unfolded; empty if none.
    std::string objectText(const std::string& uid, const std::string& rid = {});
    // Creates an object from its iCalendar text; its UID, or empty (and a test failure) when
    // refused.
    std::string create(const std::string& text);

private:
    ESourceRegistry* registry_ = nullptr;
    ECalClient* client_ = nullptr;
};

// iCalendar text with its long lines folded, as clients write it (the library's parser takes time
// that grows with the square of the length of one unfolded line).
std::string folded(const std::string& text);

} // namespace tarvello::testing
