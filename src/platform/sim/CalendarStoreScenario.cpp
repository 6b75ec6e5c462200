#include "platform/sim/CalendarStoreSetup.h"

#include "platform/text/ISO8601.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <initializer_list>
#include <set>
#include <stdexcept>

namespace tarvello::platform {

namespace {

using Json = nlohmann::json;

struct SetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One JSON value and its place in the file, for messages that say where the problem is.
struct Node {
    const Json& value;
    std::string path;

    [[noreturn]] void fail(const std::string& problem) const {
        throw SetupError(path + ": " + problem);
    }

    void requireKeys(std::initializer_list<const char*> allowed) const {
        if (!value.is_object()) {
            fail("expected an object");
        }
        for (const auto& entry : value.items()) {
            bool known = false;
            for (const char* name : allowed) {
                known = known || entry.key() == name;
            }
            if (!known) {
                Node{entry.value(), path + "." + entry.key()}.fail("unknown key");
            }
        }
    }

    std::optional<Node> member(const char* key) const {
        auto found = value.find(key);
        if (found == value.end()) {
            return std::nullopt;
        }
        return Node{*found, path + "." + key};
    }

    std::vector<Node> elements() const {
        if (!value.is_array()) {
            fail("expected an array");
        }
        std::vector<Node> result;
        for (std::size_t index = 0; index < value.size(); ++index) {
            result.push_back({value[index], path + "[" + std::to_string(index) + "]"});
        }
        return result;
    }

    std::string text() const {
        if (!value.is_string()) {
            fail("expected a text");
        }
        return value.get<std::string>();
    }

    bool boolean() const {
        if (!value.is_boolean()) {
            fail("expected true or false");
        }
        return value.get<bool>();
    }

    std::int64_t integer() const {
        if (!value.is_number_integer()) {
            fail("expected a whole number");
        }
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) {
            fail("expected a whole number that fits 64 bits");
        }
        return value.get<std::int64_t>();
    }

    int integerIn(std::int64_t lowest, std::int64_t highest) const {
        auto result = integer();
        if (result < lowest || result > highest) {
            fail("expected a whole number from " + std::to_string(lowest) + " to " +
                 std::to_string(highest));
        }
        return static_cast<int>(result);
    }

    double seconds() const {
        if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
            fail("expected a number of seconds, 0 or more");
        }
        return value.get<double>();
    }

    Date date() const {
        auto parsed = dateFromISO8601(text());
        if (!parsed) {
            fail("expected an ISO 8601 date");
        }
        return *parsed;
    }
};

template <class T>
void readIf(const Node& object, const char* key, T& target, T (*read)(const Node&)) {
    if (auto node = object.member(key)) {
        target = read(*node);
    }
}

std::optional<std::string> optionalText(const Node& object, const char* key) {
    auto node = object.member(key);
    return node ? std::optional(node->text()) : std::nullopt;
}

std::optional<Date> optionalDate(const Node& object, const char* key) {
    auto node = object.member(key);
    return node ? std::optional(node->date()) : std::nullopt;
}

CalendarStoreError storeError(const Node& node) {
    node.requireKeys({"domain", "code", "description"});
    CalendarStoreError error;
    error.domain =
        optionalText(node, "domain").value_or("co.morvane.Tarvello.simulated-calendar-store");
    if (auto code = node.member("code")) {
        error.code = code->integer();
    }
    error.localizedDescription = optionalText(node, "description").value_or("");
    return error;
}

CalendarCallbackThread callbackThread(const Node& node) {
    auto name = node.text();
    if (name == "main") {
        return CalendarCallbackThread::main;
    }
    if (name == "background") {
        return CalendarCallbackThread::background;
    }
    node.fail("expected \"main\" or \"background\"");
}

constexpr int maximumAnswers = 10;

// When, where and how often a prompt or a fetch answers.
template <class Script>
void readAnswering(const Node& node, Script& script) {
    if (auto delay = node.member("delay")) {
        script.delay = delay->seconds();
    }
    if (auto thread = node.member("thread")) {
        script.thread = callbackThread(*thread);
    }
    if (auto answers = node.member("answers")) {
        script.answers = answers->integerIn(0, maximumAnswers);
    }
}

CalendarPromptScript promptScript(const Node& node) {
    node.requireKeys({"status", "granted", "error", "delay", "thread", "answers"});
    CalendarPromptScript script;
    if (auto status = node.member("status")) {
        script.resultingStatus = status->integer();
    }
    if (auto granted = node.member("granted")) {
        script.granted = granted->boolean();
    }
    if (auto error = node.member("error")) {
        script.error = storeError(*error);
    }
    readAnswering(node, script);
    return script;
}

CalendarFetchScript fetchScript(const Node& node) {
    node.requireKeys({"answersNothing", "delay", "thread", "answers"});
    CalendarFetchScript script;
    if (auto nothing = node.member("answersNothing")) {
        script.answersNothing = nothing->boolean();
    }
    readAnswering(node, script);
    return script;
}

CalendarEntityType entityType(const Node& node) {
    auto name = node.text();
    if (name == "event") {
        return CalendarEntityType::event;
    }
    if (name == "reminder") {
        return CalendarEntityType::reminder;
    }
    node.fail("expected \"event\" or \"reminder\"");
}

CalendarSetup calendar(const Node& node) {
    node.requireKeys({"type", "identifier", "title", "writable", "default"});
    CalendarSetup setup;
    auto type = node.member("type");
    auto identifier = node.member("identifier");
    if (!type || !identifier) {
        node.fail("expected a \"type\" and an \"identifier\"");
    }
    setup.type = entityType(*type);
    setup.calendar.calendarIdentifier = identifier->text();
    setup.calendar.title = optionalText(node, "title").value_or("");
    if (auto writable = node.member("writable")) {
        setup.calendar.allowsContentModifications = writable->boolean();
    }
    if (auto isDefault = node.member("default")) {
        setup.isDefault = isDefault->boolean();
    }
    return setup;
}

std::vector<RecurrenceRule> recurrence(const Node& node) {
    static const std::pair<const char*, RecurrenceFrequency> names[] = {
        {"daily", RecurrenceFrequency::daily},
        {"weekly", RecurrenceFrequency::weekly},
        {"monthly", RecurrenceFrequency::monthly},
        {"yearly", RecurrenceFrequency::yearly},
    };
    auto name = node.text();
    for (const auto& [text, frequency] : names) {
        if (name == text) {
            return {RecurrenceRule{frequency, 1}};
        }
    }
    node.fail("expected \"daily\", \"weekly\", \"monthly\" or \"yearly\"");
}

// The calendar an item names, which must be one of the section's calendars of that type.
StoreCalendar calendarReference(const Node& node, CalendarEntityType type,
                                const std::vector<CalendarSetup>& calendars) {
    auto identifier = node.text();
    for (const auto& setup : calendars) {
        if (setup.type == type && setup.calendar.calendarIdentifier == identifier) {
            return setup.calendar;
        }
    }
    node.fail("\"" + identifier + "\" is not one of the " +
              (type == CalendarEntityType::event ? "event calendars" : "reminder lists"));
}

CalendarEvent event(const Node& node, const std::vector<CalendarSetup>& calendars) {
    node.requireKeys({"calendar", "title", "location", "start", "end", "allDay", "repeats",
                      "externalIdentifier", "eventIdentifier", "itemIdentifier"});
    auto start = node.member("start");
    auto calendarNode = node.member("calendar");
    if (!start || !calendarNode) {
        node.fail("expected a \"calendar\" and a \"start\"");
    }
    CalendarEvent event;
    event.calendar = calendarReference(*calendarNode, CalendarEntityType::event, calendars);
    event.title = optionalText(node, "title");
    event.location = optionalText(node, "location");
    event.startDate = start->date();
    event.endDate = optionalDate(node, "end").value_or(event.startDate.addingSeconds(3600));
    if (event.endDate < event.startDate) {
        node.member("end")->fail("expected a date not before the start");
    }
    if (auto allDay = node.member("allDay")) {
        event.isAllDay = allDay->boolean();
    }
    if (auto repeats = node.member("repeats")) {
        event.recurrenceRules = recurrence(*repeats);
    }
    event.calendarItemExternalIdentifier = optionalText(node, "externalIdentifier");
    event.eventIdentifier = optionalText(node, "eventIdentifier");
    event.calendarItemIdentifier = optionalText(node, "itemIdentifier");
    return event;
}

DateComponents dueComponents(const Node& node) {
    node.requireKeys({"year", "month", "day", "hour", "minute", "timeZone"});
    auto field = [&](const char* key, std::int64_t lowest, std::int64_t highest) {
        auto member = node.member(key);
        return member ? std::optional(member->integerIn(lowest, highest)) : std::nullopt;
    };
    DateComponents components;
    components.year = field("year", 1, 9999);
    components.month = field("month", 1, 12);
    components.day = field("day", 1, 31);
    components.hour = field("hour", 0, 23);
    components.minute = field("minute", 0, 59);
    components.timeZone = optionalText(node, "timeZone");
    return components;
}

CalendarReminder reminder(const Node& node, const std::vector<CalendarSetup>& calendars) {
    node.requireKeys({"list", "title", "due", "priority", "modified", "created",
                      "externalIdentifier", "itemIdentifier", "completed"});
    auto list = node.member("list");
    if (!list) {
        node.fail("expected a \"list\"");
    }
    CalendarReminder reminder;
    reminder.calendar = calendarReference(*list, CalendarEntityType::reminder, calendars);
    reminder.title = optionalText(node, "title");
    if (auto due = node.member("due")) {
        reminder.dueDateComponents = dueComponents(*due);
    }
    if (auto priority = node.member("priority")) {
        reminder.priority = priority->integerIn(0, 9);
    }
    reminder.lastModifiedDate = optionalDate(node, "modified");
    reminder.creationDate = optionalDate(node, "created");
    reminder.calendarItemExternalIdentifier = optionalText(node, "externalIdentifier");
    reminder.calendarItemIdentifier = optionalText(node, "itemIdentifier");
    if (auto completed = node.member("completed")) {
        reminder.completed = completed->boolean();
    }
    return reminder;
}

void readAccess(const Node& node, CalendarStoreSetup& setup) {
    node.requireKeys({"events", "reminders"});
    if (auto events = node.member("events")) {
        setup.eventsStatus = events->integer();
    }
    if (auto reminders = node.member("reminders")) {
        setup.remindersStatus = reminders->integer();
    }
}

void readPrompts(const Node& node, CalendarStoreSetup& setup) {
    node.requireKeys({"events", "reminders"});
    readIf(node, "events", setup.eventsPrompt, promptScript);
    readIf(node, "reminders", setup.remindersPrompt, promptScript);
}

void readCalendars(const Node& node, CalendarStoreSetup& setup) {
    std::set<std::string> identifiers;
    bool defaults[2] = {false, false};
    for (const auto& element : node.elements()) {
        auto setup_ = calendar(element);
        if (!identifiers.insert(setup_.calendar.calendarIdentifier).second) {
            element.fail("another calendar has the identifier \"" +
                         setup_.calendar.calendarIdentifier + "\"");
        }
        auto& hasDefault = defaults[static_cast<int>(setup_.type)];
        if (setup_.isDefault && hasDefault) {
            element.fail("another calendar of this type is the default");
        }
        hasDefault = hasDefault || setup_.isDefault;
        setup.calendars.push_back(std::move(setup_));
    }
}

CalendarStoreSetup setupFrom(const Node& root) {
    root.requireKeys(
        {"access", "prompts", "calendars", "events", "reminders", "writeError", "reminderFetch"});
    CalendarStoreSetup setup;
    if (auto access = root.member("access")) {
        readAccess(*access, setup);
    }
    if (auto prompts = root.member("prompts")) {
        readPrompts(*prompts, setup);
    }
    if (auto calendars = root.member("calendars")) {
        readCalendars(*calendars, setup);
    }
    if (auto events = root.member("events")) {
        for (const auto& element : events->elements()) {
            setup.events.push_back(event(element, setup.calendars));
        }
    }
    if (auto reminders = root.member("reminders")) {
        for (const auto& element : reminders->elements()) {
            setup.reminders.push_back(reminder(element, setup.calendars));
        }
    }
    if (auto error = root.member("writeError")) {
        setup.writeError = storeError(*error);
    }
    readIf(root, "reminderFetch", setup.reminderFetch, fetchScript);
    return setup;
}

} // namespace

CalendarStoreSetup CalendarStoreSetup::program() {
    CalendarStoreSetup setup;
    setup.calendars = {
        {CalendarEntityType::event, {"tarvello-calendar", "Calendar", true}, true},
        {CalendarEntityType::reminder, {"tarvello-reminders", "Reminders", true}, true},
    };
    return setup;
}

std::optional<CalendarStoreSetup> CalendarStoreSetup::fromJSON(const nlohmann::json& section,
                                                               std::string& error) {
    try {
        return setupFrom(Node{section, "calendarStore"});
    } catch (const SetupError& setupError) {
        error = setupError.what();
    }
    return std::nullopt;
}

} // namespace tarvello::platform
