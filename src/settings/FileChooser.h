#pragma once

#include "shell/ShellServices.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvello {

// What an open or save panel asks the user for.
struct FileChooserRequest {
    enum class Kind { open, save };
    Kind kind = Kind::open;
    std::string title;
    // The confirming button's title; empty keeps the panel's own.
    std::string prompt;
    // File name extensions without the dot ("desktop", "tarvellobackup"); empty allows any file.
    std::vector<std::string> allowedExtensions;
    // What the allowed files are called in the panel's type list ("Applications").
    std::string allowedTypeDescription;
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool canCreateDirectories = false;
    // The folder the panel opens in; none keeps its own.
    std::optional<std::string> startFolder;
    // A save panel's preset name.
    std::string defaultName;
    // On the settings window, which keeps working behind it, or modally.
    AlertPresenter::Presentation presentation = AlertPresenter::Presentation::modal;

    bool operator==(const FileChooserRequest&) const = default;
};

// Runs open and save panels of one item. The completion hears the chosen absolute path, or none
// when the user cancelled; a modal panel answers before `choose` returns, a sheet later.
class FileChooser {
public:
    using Completion = std::function<void(std::optional<std::string>)>;
    virtual ~FileChooser() = default;
    virtual void choose(const FileChooserRequest& request, Completion completion) = 0;
};

// Records every request and answers from a script: each request takes the next scripted answer
// (none cancels once the script is empty). Held answers wait for `finish`, as a sheet does.
class ScriptedFileChooser final : public FileChooser {
public:
    void choose(const FileChooserRequest& request, Completion completion) override;

    void answer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }
    // Requests wait for `finish` instead of answering at once.
    void holdAnswers(bool hold) { holding_ = hold; }
    // Answers the oldest waiting request; false when none waits.
    bool finish(std::optional<std::string> path);

    const std::vector<FileChooserRequest>& requests() const { return requests_; }
    std::size_t waitingCount() const { return waiting_.size(); }

private:
    std::vector<FileChooserRequest> requests_;
    std::deque<std::optional<std::string>> answers_;
    std::deque<Completion> waiting_;
    bool holding_ = false;
};

} // namespace tarvello
