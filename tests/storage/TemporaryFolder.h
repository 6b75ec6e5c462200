#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvello::testing {

// A fresh real folder, removed with everything in it when the test ends.
class TemporaryFolder final {
public:
    TemporaryFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "tarvello-storage-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace tarvello::testing
