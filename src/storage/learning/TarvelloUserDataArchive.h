#pragma once

#include "foundation/TarvelloSettingsSnapshot.h"
#include "foundation/TarvelloUserSettingsSnapshot.h"
#include "platform/core/Date.h"
#include "storage/TarvelloLauncherLearningData.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello {

enum class TarvelloUserDataArchiveError {
    unsupportedArchive,
    importFailed,
    // The stored learning could not be read; an archive without it would wipe it on import.
    learningDataUnavailable,
};

std::string description(TarvelloUserDataArchiveError error);

// Why an export or import failed, with the text the settings window shows.
struct TarvelloUserDataArchiveFailure {
    enum class Kind { fileReading, decoding, archive, fileWriting };
    Kind kind = Kind::archive;
    std::optional<TarvelloUserDataArchiveError> archiveError;
    std::string localizedDescription;

    bool operator==(const TarvelloUserDataArchiveFailure&) const = default;
};

// The settings and everything the Launcher learned, as one "tarvellobackup" JSON file. The
// learned identities travel in plain text; the store protects them again as it imports them.
struct TarvelloUserDataArchive {
    static constexpr std::int64_t currentSchema = 4;
    static constexpr const char* currentProduct = "Tarvello";
    static constexpr const char* fileExtension = "tarvellobackup";
    static constexpr const char* proposedFileName = "Tarvello Data.tarvellobackup";
    // A larger file is refused before it is read whole: no archive comes near it.
    static constexpr std::size_t maximumImportSize = 64 * 1024 * 1024;

    std::int64_t schema = currentSchema;
    std::string product = currentProduct;
    platform::Date exportedAt;
    std::string appVersion;
    std::string buildVersion;
    TarvelloUserSettingsSnapshot settings;
    TarvelloLauncherLearningData launcherLearning;

    bool operator==(const TarvelloUserDataArchive&) const = default;

    // Schema 4, product "Tarvello" and the main bundle's version texts ("" when not text).
    static TarvelloUserDataArchive makeCurrent(platform::Date exportedAt,
                                               TarvelloUserSettingsSnapshot settings,
                                               TarvelloLauncherLearningData launcherLearning);

    nlohmann::json toJSON() const;
    // Pretty-printed, every object's keys in ascending order, dates without fractions.
    std::string encoded() const;
    // All seven keys required; unknown keys ignored. None with `error` on any problem.
    static std::optional<TarvelloUserDataArchive> decode(std::string_view text,
                                                         std::string* error = nullptr);
    static std::optional<TarvelloUserDataArchive> decodeDocument(const nlohmann::json& document,
                                                                 std::string* error = nullptr);

    // The export once a file is chosen: current settings, the learning read on the store's
    // queue, written atomically. Main thread.
    static std::optional<TarvelloUserDataArchiveFailure> exportArchive(const std::string& path);
    // Replaces the learning, applies the settings, then has the usage of applications that are
    // not installed here pruned without waiting for it. Nothing changes unless the learning was
    // replaced. Settings that do not validate keep their stored values and are listed in
    // `leftUnchanged`; usage rows with a negative count are left out and counted in
    // `usageLeftOut`, one entry a list. Main thread.
    static std::optional<TarvelloUserDataArchiveFailure>
    importArchive(const std::string& path,
                  std::vector<TarvelloSettingLeftUnchanged>* leftUnchanged = nullptr,
                  std::vector<TarvelloSettingLeftUnchanged>* usageLeftOut = nullptr);

    // What asks for the prune after an import; the Launcher catalog installs its own, which
    // adds its current applications. Null restores the default, which prunes on a maintenance
    // queue with the imported keys alone.
    using PruneAfterImport = std::function<void(std::set<std::string> importedSelectionKeys)>;
    static void setPruneAfterImport(PruneAfterImport prune);
};

} // namespace tarvello

template <>
struct std::hash<tarvello::TarvelloUserDataArchive> {
    std::size_t operator()(const tarvello::TarvelloUserDataArchive& archive) const;
};
