#include "performance/sampling/PerformanceAlert.h"

namespace tarvello {

namespace {
int score(const PerformanceAlert& alert) {
    int value = 20;
    if (alert.severity == PerformanceAlertSeverity::critical) {
        value += 20;
    }
    if (alert.kind == PerformanceAlertKind::highCPU) {
        value -= 10;
    }
    return value;
}
} // namespace

std::string_view rawValue(PerformanceAlertKind kind) {
    return kind == PerformanceAlertKind::highCPU ? "highCPU" : "lowBattery";
}

std::optional<PerformanceAlertKind> performanceAlertKindFromRawValue(std::string_view raw) {
    for (auto kind : {PerformanceAlertKind::highCPU, PerformanceAlertKind::lowBattery}) {
        if (rawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

bool performanceAlertGoesBefore(const PerformanceAlert& a, const PerformanceAlert& b) {
    int scoreA = score(a);
    int scoreB = score(b);
    if (scoreA != scoreB) {
        return scoreA > scoreB;
    }
    return a.title < b.title;
}

} // namespace tarvello
