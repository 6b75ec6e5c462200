#pragma once

#include "launcher/catalog/LauncherRecentItem.h"

#include <string>
#include <vector>

namespace tarvello {

// Orders an application's candidate documents for its recent-items list: dated first, then the
// default application, the better match and the source position; one entry per document; only
// what the application opens well, unless it is the document's default application.
namespace LauncherApplicationRecentItemsRanking {

struct Candidate {
    LauncherRecentItem item;
    bool isDefaultApplication = false;
    int compatibilityRank = 0; // lower is better; up to 3 counts as compatible
    int originalIndex = 0;
    std::string canonicalKey; // the document's identity

    bool operator==(const Candidate&) const = default;
};

std::vector<LauncherRecentItem> rank(std::vector<Candidate> candidates, int limit);
bool isRankedBefore(const Candidate& a, const Candidate& b);

} // namespace LauncherApplicationRecentItemsRanking

} // namespace tarvello
