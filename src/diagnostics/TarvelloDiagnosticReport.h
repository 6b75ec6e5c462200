#pragma once

#include "platform/core/PropertyValue.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// One crash report: an uncaught exception or a run that ended without a clean termination.
struct TarvelloDiagnosticReport {
    std::string kind;
    std::string signature;
    std::string errorCode;
    std::string exceptionName;
    std::vector<std::string> frames;

    // The stored form: every key written, also when its value is empty.
    platform::PropertyDictionary makeDictionary() const;
    // None unless "kind" and "signature" are non-empty texts; the other keys read as empty when
    // missing or of another type.
    static std::optional<TarvelloDiagnosticReport>
    fromDictionary(const platform::PropertyDictionary& dictionary);

    bool operator==(const TarvelloDiagnosticReport&) const = default;
};

} // namespace tarvello
