#include "settings/FileChooser.h"

namespace tarvello {

void ScriptedFileChooser::choose(const FileChooserRequest& request, Completion completion) {
    requests_.push_back(request);
    if (holding_) {
        waiting_.push_back(std::move(completion));
        return;
    }
    std::optional<std::string> path;
    if (!answers_.empty()) {
        path = std::move(answers_.front());
        answers_.pop_front();
    }
    if (completion) {
        completion(std::move(path));
    }
}

bool ScriptedFileChooser::finish(std::optional<std::string> path) {
    if (waiting_.empty()) {
        return false;
    }
    auto completion = std::move(waiting_.front());
    waiting_.pop_front();
    if (completion) {
        completion(std::move(path));
    }
    return true;
}

} // namespace tarvello
