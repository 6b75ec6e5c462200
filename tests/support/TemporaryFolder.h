#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvello::testing {

// A fresh real folder under the system's temporary folder, removed with everything in it when
// the test ends. Its path is canonical, so expected canonical paths can be built from it.
class TemporaryFolder final {
public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tarvello-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = std::filesystem::canonical(pattern).string();
        }
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Creates the folder (and its parents) and returns its path.
    std::string makeFolder(const std::string& relative) const {
        std::filesystem::create_directories(*this / relative);
        return *this / relative;
    }
    // A symbolic link to a folder; returns the link's path.
    std::string makeLink(const std::string& relative, const std::string& target) const {
        std::filesystem::create_directory_symlink(target, *this / relative);
        return *this / relative;
    }

private:
    std::string path_;
};

} // namespace tarvello::testing
