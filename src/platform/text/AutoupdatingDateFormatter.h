#pragma once

#include "platform/core/Date.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

namespace tarvello::platform {

// A formatter of the current locale and time zone that follows them: the locale's pattern is
// looked up again at the first use after either changed. Made once and shared, from any thread.
class AutoupdatingDateFormatter final {
public:
    // The locale's short time ("9:41 AM", "09:41").
    static AutoupdatingDateFormatter shortTime();
    // The locale's pattern for a template of fields ("MMM d").
    static AutoupdatingDateFormatter fromTemplate(std::string skeleton);

    ~AutoupdatingDateFormatter();
    AutoupdatingDateFormatter(const AutoupdatingDateFormatter&) = delete;
    AutoupdatingDateFormatter& operator=(const AutoupdatingDateFormatter&) = delete;

    std::string string(Date date) const;

private:
    explicit AutoupdatingDateFormatter(std::optional<std::string> skeleton);

    const std::optional<std::string> skeleton_; // none: short time
    mutable std::mutex mutex_;
    mutable std::string localeIdentifier_;
    mutable std::string timeZoneIdentifier_;
    mutable std::unique_ptr<icu::SimpleDateFormat> format_;
};

} // namespace tarvello::platform
