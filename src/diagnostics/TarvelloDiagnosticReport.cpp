#include "diagnostics/TarvelloDiagnosticReport.h"

namespace tarvello {

using platform::PropertyArray;
using platform::PropertyDictionary;

namespace {

const std::string* text(const PropertyDictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : found->second.get<std::string>();
}

std::vector<std::string> texts(const PropertyDictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    const auto* array = found == dictionary.end() ? nullptr : found->second.get<PropertyArray>();
    if (!array) {
        return {};
    }
    std::vector<std::string> values;
    for (const auto& element : *array) {
        const auto* value = element.get<std::string>();
        if (!value) {
            return {};
        }
        values.push_back(*value);
    }
    return values;
}

} // namespace

PropertyDictionary TarvelloDiagnosticReport::makeDictionary() const {
    PropertyArray storedFrames(frames.begin(), frames.end());
    return {{"kind", kind},
            {"signature", signature},
            {"errorCode", errorCode},
            {"exceptionName", exceptionName},
            {"frames", std::move(storedFrames)}};
}

std::optional<TarvelloDiagnosticReport>
TarvelloDiagnosticReport::fromDictionary(const PropertyDictionary& dictionary) {
    const auto* kind = text(dictionary, "kind");
    const auto* signature = text(dictionary, "signature");
    if (!kind || kind->empty() || !signature || signature->empty()) {
        return std::nullopt;
    }
    const auto* errorCode = text(dictionary, "errorCode");
    const auto* exceptionName = text(dictionary, "exceptionName");
    return TarvelloDiagnosticReport{*kind, *signature, errorCode ? *errorCode : "",
                                    exceptionName ? *exceptionName : "",
                                    texts(dictionary, "frames")};
}

} // namespace tarvello
