#pragma once

#include "launcher/catalog/LauncherFileSearch.h"
#include "platform/core/PropertyValue.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tarvello {

// The six attributes every Launcher query reads, in this order.
const std::vector<std::string>& launcherMetadataQueryAttributes();

// One synchronous query of the metadata index over `scopes`: a record of the six attributes per
// taken item. With `sortByLastUse`, the `limit` most recently used items, the least recent first;
// otherwise the first `limit`. Empty without scopes and on any failure (a failed run logs one
// line). Never call it on the main thread.
std::vector<platform::PropertyDictionary>
runLauncherMetadataQuery(const std::string& query, const std::vector<std::string>& scopes,
                         bool sortByLastUse, std::size_t limit);

// The same query's records as file-search candidates, records without a path skipped.
std::vector<LauncherFileSearch::RawCandidate>
launcherSpotlightCandidates(const std::string& query, const std::vector<std::string>& scopes,
                            bool sortByLastUse, std::size_t limit);

} // namespace tarvello
