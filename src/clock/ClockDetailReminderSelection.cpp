#include "clock/ClockDetailReminderSelection.h"

#include "platform/text/Normalization.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvello {

using platform::Date;
using Candidate = ClockDetailReminderSelectionCandidate;

namespace {

std::int64_t priorityRank(std::int64_t priority) {
    return priority > 0 ? priority : std::numeric_limits<std::int64_t>::max();
}

// A date that cannot be ordered counts as none, so the order stays consistent.
std::optional<Date> orderable(const std::optional<Date>& date) {
    if (date && std::isfinite(date->secondsSinceReferenceDate)) {
        return date;
    }
    return std::nullopt;
}

bool isASCII(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Unicode scalar order of the canonically composed texts; UTF-8 byte order is scalar order.
int compareIdentifiers(const std::string& a, const std::string& b) {
    if (isASCII(a) && isASCII(b)) {
        return a.compare(b);
    }
    return platform::normalizedNFC(a).compare(platform::normalizedNFC(b));
}

// -1 when a comes first, 1 when b does, 0 when neither date decides.
int compareDates(const std::optional<Date>& a, const std::optional<Date>& b, bool laterFirst) {
    auto first = orderable(a);
    auto second = orderable(b);
    if (first && second) {
        if (*first == *second) {
            return 0;
        }
        return (*first < *second) != laterFirst ? -1 : 1;
    }
    if (first || second) {
        return first ? -1 : 1;
    }
    return 0;
}

void insertBounded(std::vector<Candidate>& list, Candidate candidate, std::size_t limit,
                   bool (*precedes)(const Candidate&, const Candidate&)) {
    if (list.size() >= limit && !precedes(candidate, list.back())) {
        return;
    }
    auto position = std::upper_bound(list.begin(), list.end(), candidate, precedes);
    list.insert(position, std::move(candidate));
    if (list.size() > limit) {
        list.pop_back();
    }
}

std::size_t limitOf(std::int64_t limit) {
    return static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
}

} // namespace

bool Candidate::precedes(const Candidate& a, const Candidate& b) {
    auto rankA = priorityRank(a.priority);
    auto rankB = priorityRank(b.priority);
    if (rankA != rankB) {
        return rankA < rankB;
    }
    if (int order = compareDates(a.lastModifiedDate, b.lastModifiedDate, true)) {
        return order < 0;
    }
    if (int order = compareIdentifiers(a.stableIdentifier, b.stableIdentifier)) {
        return order < 0;
    }
    return a.originalIndex < b.originalIndex;
}

bool Candidate::precedesByDueDate(const Candidate& a, const Candidate& b) {
    if (int order = compareDates(a.dueDate, b.dueDate, false)) {
        return order < 0;
    }
    return precedes(a, b);
}

std::vector<std::int64_t>
selectClockDetailReminderIndices(std::int64_t lower, std::int64_t upper,
                                 const ClockDetailReminderCandidateForIndex& candidateForIndex,
                                 Date windowStart, Date windowEnd, std::int64_t datedLimit,
                                 std::int64_t undatedLimit) {
    if (!(windowEnd > windowStart)) {
        return {};
    }
    auto datedCapacity = limitOf(datedLimit);
    auto undatedCapacity = limitOf(undatedLimit);
    std::vector<Candidate> dated;
    std::vector<Candidate> undated;
    dated.reserve(std::min<std::size_t>(datedCapacity, 1024) + 1);
    undated.reserve(std::min<std::size_t>(undatedCapacity, 1024) + 1);

    for (auto index = lower; index < upper; ++index) {
        auto candidate = candidateForIndex(index);
        if (candidate.isUndated) {
            if (undatedCapacity > 0) {
                insertBounded(undated, std::move(candidate), undatedCapacity, &Candidate::precedes);
            }
            continue;
        }
        auto due = orderable(candidate.dueDate);
        if (!due || *due < windowStart || !(*due < windowEnd) || datedCapacity == 0) {
            continue;
        }
        insertBounded(dated, std::move(candidate), datedCapacity, &Candidate::precedesByDueDate);
    }

    std::vector<std::int64_t> indices;
    indices.reserve(dated.size() + undated.size());
    for (const auto* list : {&dated, &undated}) {
        for (const auto& candidate : *list) {
            indices.push_back(candidate.originalIndex);
        }
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

} // namespace tarvello
