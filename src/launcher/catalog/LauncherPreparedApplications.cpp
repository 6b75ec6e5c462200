#include "launcher/catalog/LauncherPreparedApplications.h"

#include "app/runtime/LaunchSwitches.h"
#include "launcher/catalog/CanonicalPathResolver.h"
#include "launcher/catalog/LauncherApplicationScore.h"
#include "platform/text/CurrentLocale.h"
#include "platform/text/StringComparison.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tarvello {

namespace {

struct PathEntries {
    std::uint32_t last = 0;
    std::uint32_t count = 0;
};

// Running items first, by name; then the pinned ones and then the others, each latest added
// first. Without usage a score is the Dock bonus plus the novelty, and the novelty only grows
// with the added date and never reaches the Dock bonus, so this is the ranking at any time.
std::vector<std::uint32_t>
assignStaticRanks(const std::vector<LauncherPreparedApplications::Entry>& entries,
                  std::vector<LauncherPreparedApplications::RankFacts>& facts) {
    auto group = [&](std::uint32_t index) {
        return facts[index].running ? 0 : (facts[index].dockPinned ? 1 : 2);
    };
    auto added = [&](std::uint32_t index) {
        const auto& date = facts[index].addedAt;
        return date ? date->secondsSinceReferenceDate : launcherDistantPastSeconds;
    };
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::uint32_t lhs, std::uint32_t rhs) {
        if (group(lhs) != group(rhs)) {
            return group(lhs) < group(rhs);
        }
        if (group(lhs) != 0 && added(lhs) != added(rhs)) {
            return added(lhs) > added(rhs);
        }
        const auto& a = entries[lhs];
        const auto& b = entries[rhs];
        if (int names = a.nameSortKey.compare(b.nameSortKey); names != 0) {
            return names < 0;
        }
        if (int keys = a.selectionKey.compare(b.selectionKey); keys != 0) {
            return keys < 0;
        }
        return lhs < rhs;
    });
    for (std::uint32_t rank = 0; rank < order.size(); ++rank) {
        facts[order[rank]].staticRank = rank;
    }
    return order;
}

using CharacterMatches = LauncherPreparedApplications::CharacterMatches;

// Appends per-tier lists one after another, noting where each tier starts.
void flatten(const std::array<std::vector<std::uint32_t>, 5>& tiers,
             std::vector<std::uint32_t>& entries, std::array<std::uint32_t, 6>& starts) {
    for (std::size_t tier = 0; tier < tiers.size(); ++tier) {
        starts[tier] = static_cast<std::uint32_t>(entries.size());
        entries.insert(entries.end(), tiers[tier].begin(), tiers[tier].end());
    }
    starts[tiers.size()] = static_cast<std::uint32_t>(entries.size());
}

// Runs `work(begin, end)` over [0, count) in chunks on several threads when there is enough of
// it; the first failure is thrown here once every chunk is done.
template <class Work>
void inParallel(std::size_t count, Work work) {
    constexpr std::size_t smallestChunk = 2000;
    const std::size_t threads = std::clamp<std::size_t>(
        count / smallestChunk, 1, std::max(1U, std::thread::hardware_concurrency()));
    if (threads == 1) {
        work(std::size_t{0}, count);
        return;
    }
    std::vector<std::exception_ptr> failures(threads);
    std::vector<std::thread> workers;
    workers.reserve(threads);
    const auto chunk = (count + threads - 1) / threads;
    const auto part = [&](std::size_t thread) {
        try {
            work(thread * chunk, std::min(count, (thread + 1) * chunk));
        } catch (...) {
            failures[thread] = std::current_exception();
        }
    };
    // The last part runs here, as does any part no thread could be started for.
    for (std::size_t thread = 0; thread + 1 < threads; ++thread) {
        try {
            workers.emplace_back(part, thread);
        } catch (const std::system_error&) {
            part(thread);
        }
    }
    part(threads - 1);
    for (auto& worker : workers) {
        worker.join();
    }
    for (const auto& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
}

// Each distinct name folded and given its sort key once, however many items bear it.
struct FoldedNames {
    struct Name {
        std::string_view text;
        std::optional<LauncherNameMatcher::PreparedName> folded;
        std::string sortKey;
        std::size_t remaining = 0; // items still to take it
    };
    std::vector<Name> byName;
    std::vector<std::uint32_t> nameOfItem;
};

FoldedNames foldedNames(const std::vector<LauncherApplicationItem>& items,
                        const std::string& locale) {
    FoldedNames names;
    std::unordered_map<std::string_view, std::uint32_t> slots;
    names.nameOfItem.reserve(items.size());
    for (const auto& item : items) {
        auto [slot, isNew] =
            slots.try_emplace(item.name, static_cast<std::uint32_t>(names.byName.size()));
        if (isNew) {
            names.byName.push_back(
                {.text = item.name, .folded = std::nullopt, .sortKey = {}, .remaining = 0});
        }
        ++names.byName[slot->second].remaining;
        names.nameOfItem.push_back(slot->second);
    }
    inParallel(names.byName.size(), [&](std::size_t begin, std::size_t end) {
        for (auto index = begin; index < end; ++index) {
            auto& name = names.byName[index];
            name.folded.emplace(name.text, locale);
            name.sortKey = platform::localizedCaseInsensitiveSortKey(name.text, locale);
        }
    });
    return names;
}

// Where an item lives on disk and what its usage is stored under: file system reads, so each
// thread resolves its own share of the items.
struct ItemPlace {
    std::string canonicalPath;
    std::string selectionKey;
    std::set<std::string> usageKeys;
};

std::vector<ItemPlace> placesOf(const std::vector<LauncherApplicationItem>& items,
                                LauncherApplicationUsageProvider* provider) {
    std::vector<ItemPlace> places(items.size());
    inParallel(items.size(), [&](std::size_t begin, std::size_t end) {
        CanonicalPathResolver resolver;
        for (auto index = begin; index < end; ++index) {
            const auto& item = items[index];
            auto& place = places[index];
            const auto* url = item.target.installedApplicationURL();
            place.canonicalPath = url ? resolver.canonicalPath(*url) : item.canonicalPath();
            if (url && provider) {
                place.usageKeys = provider->usageKeys(item, place.canonicalPath);
            }
            place.selectionKey = item.selectionKey(place.canonicalPath);
        }
    });
    return places;
}

} // namespace

// A first keystroke is one character: its matches are found here once, tier by tier in the
// static order, so that the keystroke reads only the best of them.
void LauncherPreparedApplications::prepareCharacterMatches(
    const std::vector<std::uint32_t>& staticOrder) {
    std::array<std::optional<LauncherNameMatcher::PreparedQuery>, 128> queries;
    for (int byte = '!'; byte <= '~'; ++byte) {
        LauncherNameMatcher::PreparedQuery query(std::string(1, static_cast<char>(byte)));
        if (query.singleCharacter() == byte) {
            queries[static_cast<std::size_t>(byte)].emplace(std::move(query));
        }
    }
    using Tiers = std::array<std::vector<std::uint32_t>, 5>;
    std::array<Tiers, 128> matches;
    std::array<Tiers, 128> irregular;
    for (auto entry : staticOrder) {
        const auto& facts = rankFacts_[entry];
        forEachSetBit(nameSummaries_[entry].bytes, [&](std::size_t bit) {
            if (!queries[bit]) {
                return;
            }
            auto match = LauncherNameMatcher::match(*queries[bit], nameSummaries_[entry],
                                                    nameTexts_, entries_[entry].name);
            if (match) {
                auto tier = static_cast<std::size_t>(match->tier);
                matches[bit][tier].push_back(entry);
                if (!facts.hasStaticRank || facts.running) {
                    irregular[bit][tier].push_back(entry);
                }
            }
        });
    }
    for (std::size_t bit = 0; bit < queries.size(); ++bit) {
        if (queries[bit]) {
            auto& prepared = characterMatches_[bit].emplace();
            flatten(matches[bit], prepared.entries, prepared.tierStarts);
            flatten(irregular[bit], prepared.irregularEntries, prepared.irregularTierStarts);
            auto& leading = prepared.leadingEntries;
            leading.assign(prepared.entries.begin(),
                           prepared.entries.begin() + prepared.tierStarts[2]);
            std::sort(leading.begin(), leading.end());
        }
    }
}

void LauncherPreparedApplications::prepareByteSets() {
    auto words = (entries_.size() + 63) / 64;
    for (std::size_t entry = 0; entry < entries_.size(); ++entry) {
        forEachSetBit(nameSummaries_[entry].bytes, [&](std::size_t bit) {
            auto& set = entriesHoldingByte_[bit];
            set.resize(words);
            set[entry / 64] |= std::uint64_t{1} << (entry % 64);
        });
    }
    for (auto& set : entriesHoldingByte_) {
        set.resize(words);
    }
}

const LauncherPreparedApplications::CharacterMatches*
LauncherPreparedApplications::characterMatches(char character) const {
    auto byte = static_cast<unsigned char>(character);
    return byte < characterMatches_.size() && characterMatches_[byte] ? &*characterMatches_[byte]
                                                                      : nullptr;
}

std::shared_ptr<const LauncherPreparedApplications>
LauncherPreparedApplications::prepare(std::vector<LauncherApplicationItem> items) {
    std::shared_ptr<LauncherPreparedApplications> list(new LauncherPreparedApplications);
    list->items_ = std::move(items);
    list->locale_ = platform::currentLocaleIdentifier();
    bool demo = isDemoModeEnabled();
    auto provider = LauncherApplicationUsageProvider::currentPointer();
    std::unordered_set<std::string> dockPinnedPaths;
    if (!demo) {
        dockPinnedPaths = provider->dockPinnedApplicationSelectionKeys();
    }
    const auto& all = list->items_;
    auto names = foldedNames(all, list->locale_);
    auto places = placesOf(all, demo ? nullptr : provider.get());
    std::unordered_map<std::string, PathEntries> entriesByPath;
    list->entries_.reserve(all.size());
    list->nameSummaries_.reserve(all.size());
    list->rankFacts_.reserve(all.size());
    for (std::size_t itemIndex = 0; itemIndex < all.size(); ++itemIndex) {
        const auto& item = all[itemIndex];
        auto& place = places[itemIndex];
        auto& name = names.byName[names.nameOfItem[itemIndex]];
        auto index = static_cast<std::uint32_t>(list->entries_.size());
        auto& sharing = entriesByPath[place.canonicalPath];
        if (sharing.count++ > 0) {
            list->entries_[sharing.last].nextSharingPath = index;
            list->hasSharedCanonicalPaths_ = true;
        }
        sharing.last = index;
        // The last item of a name takes its folding; the others copy it.
        const bool lastOfName = --name.remaining == 0;
        list->entries_.push_back(Entry{
            .name = lastOfName ? std::move(*name.folded) : *name.folded,
            .canonicalPath = std::move(place.canonicalPath),
            .selectionKey = std::move(place.selectionKey),
            .nameSortKey = lastOfName ? std::move(name.sortKey) : name.sortKey,
            .usageKeys = std::move(place.usageKeys),
        });
        const auto& entry = list->entries_.back();
        list->nameSummaries_.push_back(entry.name.summary(list->nameTexts_));
        list->rankFacts_.push_back({.addedAt = item.addedAt,
                                    .runningStatePriority = item.runningStatePriority(),
                                    .running = item.shownRunningState().has_value(),
                                    .dockPinned = dockPinnedPaths.contains(entry.canonicalPath)});
    }
    for (std::size_t index = 0; index < list->entries_.size(); ++index) {
        auto& entry = list->entries_[index];
        const auto& sharing = entriesByPath.at(entry.canonicalPath);
        entry.metricsEntry = sharing.last;
        const auto& added = list->rankFacts_[index].addedAt;
        list->rankFacts_[index].hasStaticRank =
            sharing.count == 1 && (!added || std::isfinite(added->secondsSinceReferenceDate));
    }
    auto staticOrder = assignStaticRanks(list->entries_, list->rankFacts_);
    list->prepareCharacterMatches(staticOrder);
    list->prepareByteSets();
    list->usage_ = list->combinedUsage(demo ? nullptr : provider->learnedUsage());
    return list;
}

std::shared_ptr<const LauncherPreparedApplications::Usage>
LauncherPreparedApplications::combinedUsage(
    std::shared_ptr<const LauncherApplicationUsageTable> table) const {
    auto usage = std::make_shared<Usage>();
    usage->records.resize(entries_.size());
    if (table) {
        for (std::size_t index = 0; index < entries_.size(); ++index) {
            if (!entries_[index].usageKeys.empty()) {
                usage->records[index] =
                    combinedLauncherApplicationUsage(entries_[index].usageKeys, *table);
            }
        }
    }
    usage->source = std::move(table);
    // Recency and novelty only fall as time passes, so a score now bounds every later one.
    usage->boundsTakenAt = launcherRankingNow();
    std::vector<std::pair<double, std::uint32_t>> bounded;
    for (std::uint32_t index = 0; index < entries_.size(); ++index) {
        const auto& facts = rankFacts_[index];
        const auto& record = usage->records[index];
        if (record && facts.hasStaticRank && !facts.running) {
            auto metrics =
                launcherApplicationMetrics(facts.runningStatePriority, facts.addedAt, &*record,
                                           facts.dockPinned, usage->boundsTakenAt);
            bounded.emplace_back(metrics.score, index);
        }
    }
    std::sort(bounded.begin(), bounded.end(),
              [](const auto& lhs, const auto& rhs) { return lhs.first > rhs.first; });
    usage->boundedEntries.reserve(bounded.size());
    usage->bounds.reserve(bounded.size());
    for (const auto& [bound, index] : bounded) {
        usage->bounds.push_back(bound);
        usage->boundedEntries.push_back(index);
    }
    return usage;
}

} // namespace tarvello
