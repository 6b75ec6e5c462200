#include "storage/learning/TarvelloUserDataArchive.h"

#include "foundation/TarvelloSettingsSnapshot.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/ISO8601.h"
#include "runtime/MainBundle.h"
#include "storage/learning/LauncherApplicationUsageRecorder.h"
#include "storage/learning/TarvelloSettingsUsageRecords.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <mutex>

namespace tarvello {

using namespace platform;
using nlohmann::json;
using Failure = TarvelloUserDataArchiveFailure;

namespace {

constexpr const char* readingFailedText = "The file couldn’t be opened.";
constexpr const char* decodingFailedText =
    "The data couldn’t be read because it isn’t in the correct format.";
constexpr const char* writingFailedText = "The file couldn’t be saved.";
constexpr const char* tooLargeText = "The file is too large to be a Tarvello data archive.";

// Reads at most `limit` bytes; a longer file reads as `tooLarge` without being read whole.
struct BoundedRead {
    std::optional<std::string> contents;
    bool tooLarge = false;
};

BoundedRead readFileUpTo(const std::string& path, std::size_t limit) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    std::string contents;
    std::array<char, 65536> buffer{};
    while (file) {
        file.read(buffer.data(), buffer.size());
        contents.append(buffer.data(), static_cast<std::size_t>(file.gcount()));
        if (contents.size() > limit) {
            return {std::nullopt, true};
        }
    }
    if (file.bad()) {
        return {};
    }
    return {std::move(contents), false};
}

std::string bundleText(const char* key) {
    const auto& info = MainBundle::main().infoDictionary();
    auto found = info.find(key);
    const auto* text = found == info.end() ? nullptr : found->second.get<std::string>();
    return text ? *text : std::string();
}

const json* member(const json& object, const char* key, std::string* error) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (error) {
            *error = std::string("\"") + key + "\" is missing";
        }
        return nullptr;
    }
    return &*found;
}

bool fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return false;
}

Failure archiveFailure(TarvelloUserDataArchiveError error) {
    return Failure{Failure::Kind::archive, error, description(error)};
}

struct PruneAfterImportSlot {
    std::mutex mutex;
    TarvelloUserDataArchive::PruneAfterImport prune;
};

PruneAfterImportSlot& pruneAfterImportSlot() {
    static PruneAfterImportSlot slot;
    return slot;
}

// Without the catalog: prune on the maintenance queue with what the import brought.
void defaultPruneAfterImport(std::set<std::string> importedKeys) {
    static const DispatchQueue queue("co.morvane.Tarvello.launcher-catalog-maintenance",
                                     DispatchQueue::Kind::serial, QualityOfService::utility);
    queue.async([recorder = LauncherApplicationUsageRecorder::sharedPointer(),
                 keys = std::move(importedKeys)] {
        recorder->pruneLauncherApplicationUsageAfterImport({}, keys);
    });
}

// A negative count is no usage anyone recorded: such rows are left out, not read as none.
std::vector<TarvelloSettingLeftUnchanged>
leaveOutNegativeCounts(TarvelloLauncherLearningData& data) {
    std::vector<TarvelloSettingLeftUnchanged> left;
    auto leaveOut = [&](auto& rows, const char* key) {
        auto negative = std::erase_if(rows, [](const auto& row) { return row.usageCount < 0; });
        if (negative > 0) {
            left.push_back({key, std::to_string(negative) +
                                     (negative == 1 ? " row has" : " rows have") +
                                     " a negative usage count and " +
                                     (negative == 1 ? "was" : "were") + " left out"});
        }
    };
    leaveOut(data.applicationUsage, "applicationUsage");
    leaveOut(data.menuCommandUsage, "menuCommandUsage");
    return left;
}

} // namespace

std::string description(TarvelloUserDataArchiveError error) {
    switch (error) {
    case TarvelloUserDataArchiveError::unsupportedArchive:
        return "The selected file is not a supported Tarvello data archive.";
    case TarvelloUserDataArchiveError::importFailed:
        return "Tarvello could not import this data archive.";
    case TarvelloUserDataArchiveError::learningDataUnavailable:
        return "Tarvello could not read its learned Launcher data, so no archive was written.";
    }
    return {};
}

TarvelloUserDataArchive
TarvelloUserDataArchive::makeCurrent(Date exportedAt, TarvelloUserSettingsSnapshot settings,
                                     TarvelloLauncherLearningData learning) {
    TarvelloUserDataArchive archive;
    archive.exportedAt = exportedAt;
    archive.appVersion = bundleText("CFBundleShortVersionString");
    archive.buildVersion = bundleText("CFBundleVersion");
    archive.settings = std::move(settings);
    archive.launcherLearning = std::move(learning);
    return archive;
}

json TarvelloUserDataArchive::toJSON() const {
    return json{{"schema", schema},
                {"product", product},
                {"exportedAt", iso8601String(exportedAt)},
                {"appVersion", appVersion},
                {"buildVersion", buildVersion},
                {"settings", settings.toJSON()},
                {"launcherLearning", launcherLearning.toJson()}};
}

std::string TarvelloUserDataArchive::encoded() const {
    // nlohmann's objects keep their keys sorted.
    return toJSON().dump(2) + "\n";
}

std::optional<TarvelloUserDataArchive> TarvelloUserDataArchive::decode(std::string_view text,
                                                                       std::string* error) {
    return decodeDocument(json::parse(text, nullptr, false), error);
}

std::optional<TarvelloUserDataArchive> TarvelloUserDataArchive::decodeDocument(const json& document,
                                                                               std::string* error) {
    if (document.is_discarded() || !document.is_object()) {
        fail(error, "the file is not one JSON object");
        return std::nullopt;
    }
    TarvelloUserDataArchive archive;
    const auto* schema = member(document, "schema", error);
    const auto* product = member(document, "product", error);
    const auto* exportedAt = member(document, "exportedAt", error);
    const auto* appVersion = member(document, "appVersion", error);
    const auto* buildVersion = member(document, "buildVersion", error);
    const auto* settings = member(document, "settings", error);
    const auto* learning = member(document, "launcherLearning", error);
    if (!schema || !product || !exportedAt || !appVersion || !buildVersion || !settings ||
        !learning) {
        return std::nullopt;
    }
    if (!schema->is_number_integer() || !product->is_string() || !appVersion->is_string() ||
        !buildVersion->is_string() || !exportedAt->is_string()) {
        fail(error, "a top-level value has the wrong kind");
        return std::nullopt;
    }
    auto date = dateFromISO8601(exportedAt->get<std::string>());
    if (!date) {
        fail(error, "\"exportedAt\" is not an ISO 8601 date");
        return std::nullopt;
    }
    auto snapshot = TarvelloUserSettingsSnapshot::fromJSON(*settings, error);
    if (!snapshot) {
        return std::nullopt;
    }
    auto learningData = TarvelloLauncherLearningData::fromJson(*learning, error);
    if (!learningData) {
        return std::nullopt;
    }
    archive.schema = schema->get<std::int64_t>();
    archive.product = product->get<std::string>();
    archive.exportedAt = *date;
    archive.appVersion = appVersion->get<std::string>();
    archive.buildVersion = buildVersion->get<std::string>();
    archive.settings = std::move(*snapshot);
    archive.launcherLearning = std::move(*learningData);
    return archive;
}

std::optional<Failure> TarvelloUserDataArchive::exportArchive(const std::string& path) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto settings = TarvelloSettings::makeUserSettingsSnapshot();
    auto database = TarvelloSettings::settingsDatabase();
    auto learning = database->queue().sync([&] { return database->exportLearningData(); });
    if (!learning) {
        return archiveFailure(TarvelloUserDataArchiveError::learningDataUnavailable);
    }
    auto archive = makeCurrent(Clock::current().now(), std::move(settings), std::move(*learning));
    if (!writeFileAtomically(path, archive.encoded(), 0644)) {
        return Failure{Failure::Kind::fileWriting, std::nullopt, writingFailedText};
    }
    return std::nullopt;
}

std::optional<Failure>
TarvelloUserDataArchive::importArchive(const std::string& path,
                                       std::vector<TarvelloSettingLeftUnchanged>* leftUnchanged,
                                       std::vector<TarvelloSettingLeftUnchanged>* usageLeftOut) {
    TARVELLO_CHECK_MAIN_THREAD();
    auto read = readFileUpTo(path, maximumImportSize);
    if (read.tooLarge) {
        return Failure{Failure::Kind::fileReading, std::nullopt, tooLargeText};
    }
    auto& contents = read.contents;
    if (!contents) {
        return Failure{Failure::Kind::fileReading, std::nullopt, readingFailedText};
    }
    std::string problem;
    auto document = json::parse(*contents, nullptr, false);
    auto archive = decodeDocument(document, &problem);
    if (!archive) {
        Log::component("UserDataArchive", "cannot decode " + path + ": " + problem);
        return Failure{Failure::Kind::decoding, std::nullopt, decodingFailedText};
    }
    if (archive->schema != currentSchema || archive->product != currentProduct) {
        return archiveFailure(TarvelloUserDataArchiveError::unsupportedArchive);
    }
    auto leftOut = leaveOutNegativeCounts(archive->launcherLearning);
    const auto& learning = archive->launcherLearning;
    auto database = TarvelloSettings::settingsDatabase();
    bool imported = database->queue().sync([&] {
        return database->importLearningData(learning.applicationUsage, learning.menuCommandUsage);
    });
    if (!imported) {
        return archiveFailure(TarvelloUserDataArchiveError::importFailed);
    }
    LauncherApplicationUsageRecorder::shared().learnedUsageChanged();
    auto left =
        TarvelloSettings::applyUserSettingsSnapshot(archive->settings, &document.at("settings"));
    for (const auto& rows : leftOut) {
        Log::component("UserDataArchive", "import left out of " + rows.key + ": " + rows.reason);
    }
    for (const auto& setting : left) {
        Log::component("UserDataArchive",
                       "import left " + setting.key + " as it was: " + setting.reason);
    }
    if (leftUnchanged) {
        *leftUnchanged = std::move(left);
    }
    if (usageLeftOut) {
        *usageLeftOut = std::move(leftOut);
    }

    std::set<std::string> importedKeys;
    for (const auto& record : learning.applicationUsage) {
        if (!record.selectionKey.empty()) {
            importedKeys.insert(record.selectionKey);
        }
    }
    PruneAfterImport prune;
    {
        auto& slot = pruneAfterImportSlot();
        std::lock_guard lock(slot.mutex);
        prune = slot.prune;
    }
    (prune ? prune : defaultPruneAfterImport)(std::move(importedKeys));
    return std::nullopt;
}

void TarvelloUserDataArchive::setPruneAfterImport(PruneAfterImport prune) {
    auto& slot = pruneAfterImportSlot();
    std::lock_guard lock(slot.mutex);
    slot.prune = std::move(prune);
}

} // namespace tarvello

std::size_t std::hash<tarvello::TarvelloUserDataArchive>::operator()(
    const tarvello::TarvelloUserDataArchive& archive) const {
    auto seed = std::hash<std::int64_t>{}(archive.schema);
    auto combine = [&](std::size_t value) {
        seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    combine(std::hash<std::string>{}(archive.product));
    combine(std::hash<double>{}(archive.exportedAt.secondsSinceReferenceDate));
    combine(std::hash<std::string>{}(archive.appVersion));
    combine(std::hash<std::string>{}(archive.buildVersion));
    combine(std::hash<tarvello::TarvelloUserSettingsSnapshot>{}(archive.settings));
    combine(std::hash<tarvello::TarvelloLauncherLearningData>{}(archive.launcherLearning));
    return seed;
}
