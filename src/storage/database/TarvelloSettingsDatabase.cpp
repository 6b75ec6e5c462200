#include "storage/database/TarvelloSettingsDatabase.h"

#include "platform/core/Log.h"
#include "platform/fs/Paths.h"
#include "platform/fs/StandardFolders.h"

namespace tarvello {

using namespace platform;

namespace {

std::string schemaScript() {
    return "CREATE TABLE IF NOT EXISTS settings_metadata (\n"
           "    key TEXT PRIMARY KEY NOT NULL,\n"
           "    value TEXT NOT NULL\n"
           ");\n\n"
           "CREATE TABLE IF NOT EXISTS launcher_application_usage (\n"
           "    selection_key_token TEXT PRIMARY KEY NOT NULL,\n"
           "    selection_key_ciphertext TEXT NOT NULL,\n"
           "    usage_count INTEGER NOT NULL DEFAULT 0,\n"
           "    last_used_at REAL\n"
           ");\n\n"
           "CREATE TABLE IF NOT EXISTS launcher_menu_command_usage (\n"
           "    application_key_token TEXT NOT NULL,\n"
           "    command_key_token TEXT NOT NULL,\n"
           "    application_key_ciphertext TEXT NOT NULL,\n"
           "    command_key_ciphertext TEXT NOT NULL,\n"
           "    usage_count INTEGER NOT NULL DEFAULT 0,\n"
           "    PRIMARY KEY(application_key_token, command_key_token)\n"
           ");\n\n"
           "PRAGMA user_version = " +
           std::to_string(TarvelloSettingsDatabase::schemaVersion) + ";";
}

} // namespace

TarvelloSettingsDatabase::TarvelloSettingsDatabase(std::optional<URL> databaseURL,
                                                   std::shared_ptr<FileManager> fileManager)
    : databaseURL_(databaseURL ? *databaseURL : defaultDatabaseURL(*fileManager)),
      fileManager_(std::move(fileManager)),
      queue_(queueLabel, DispatchQueue::Kind::serial, QualityOfService::unspecified) {}

std::shared_ptr<TarvelloSettingsDatabase> TarvelloSettingsDatabase::shared() {
    return serviceSlot().shared();
}

platform::ServiceSlot<TarvelloSettingsDatabase>& TarvelloSettingsDatabase::serviceSlot() {
    static ServiceSlot<TarvelloSettingsDatabase> instance(
        [] { return std::make_shared<TarvelloSettingsDatabase>(); });
    return instance;
}

URL TarvelloSettingsDatabase::defaultDatabaseURL(const FileManager& fileManager) {
    auto folder =
        fileManager.applicationSupportDirectory().value_or(fileManager.temporaryDirectory());
    folder = appendingPathComponent(folder, StandardFolders::bundleIdentifier);
    return URL::fileURL(appendingPathComponent(folder, databaseFileName));
}

std::vector<URL> TarvelloSettingsDatabase::databaseFileURLs() const {
    auto path = databaseURL_.path();
    return {databaseURL_, URL::fileURL(path + "-wal"), URL::fileURL(path + "-shm"),
            URL::fileURL(path + "-journal")};
}

std::vector<URL> TarvelloSettingsDatabase::persistentDatabaseFileURLs() const {
    auto path = databaseURL_.path();
    return {databaseURL_, URL::fileURL(path + "-wal"), URL::fileURL(path + "-shm")};
}

bool TarvelloSettingsDatabase::createSchema() {
    return connection_.execute(schemaScript());
}

ApplicationSupportChildClassification
TarvelloSettingsDatabase::classifyApplicationSupportChild(std::string_view childName) const {
    auto name = lastPathComponent(databaseURL_.path());
    if (childName == name || childName == name + "-wal" || childName == name + "-shm" ||
        childName == name + "-journal" || childName.starts_with(name + ".corrupt-") ||
        childName == "launcher-application-index.json") {
        return ApplicationSupportChildClassification::protectedFile;
    }
    // What an index cache write or retirement cut short leaves behind must not keep the folder
    // out of backups for good.
    if (childName == ".DS_Store" || childName.starts_with(".launcher-index-retired-") ||
        childName.starts_with(".launcher-index-write-")) {
        return ApplicationSupportChildClassification::ignored;
    }
    return ApplicationSupportChildClassification::unclassified;
}

} // namespace tarvello
