#include "keyboard/layers/ScrollModeController.h"

#include "keyboard/FrameGeometry.h"
#include "keyboard/layers/HintLabels.h"
#include "keyboard/layers/ScrollTargetRules.h"
#include "platform/core/DispatchQueue.h"
#include "platform/desktop/EventTaps.h"
#include "platform/desktop/EventTypes.h"
#include "platform/desktop/Workspace.h"
#include "workspace/core/WindowQuery.h"

#include <cmath>

namespace tarvello {

namespace {

constexpr std::string_view labelAlphabet = "asdfghjklqwertyuiopzxcvbnm";
constexpr double sameRowTolerance = 8;

KeyboardLayerServices& services() {
    return KeyboardLayerServices::current();
}

bool isFrontmost(std::int32_t processIdentifier) {
    auto frontmost = platform::Workspace::current().frontmostApplication();
    return frontmost && frontmost->processIdentifier() == processIdentifier;
}

// Higher rows first; fields whose tops are within 8 points read left to right.
bool readsBefore(const ScrollModeInputField& a, const ScrollModeInputField& b) {
    if (std::abs(a.frame.minY() - b.frame.minY()) > sameRowTolerance) {
        return a.frame.minY() < b.frame.minY();
    }
    return a.frame.minX() < b.frame.minX();
}

} // namespace

void ScrollModeController::showInputHints() {
    hideTargetHighlight();
    if (!isActive_ || !activeProcessIdentifier_ || !isFrontmost(*activeProcessIdentifier_)) {
        deactivate();
        return;
    }
    auto processIdentifier = *activeProcessIdentifier_;
    auto generation = activateGeneration_;
    auto clip = screensFrameAX(primaryScreenMaxY_);
    std::weak_ptr<ScrollModeController> weak = weak_from_this();
    performWindowQuery(makeAXQueryQueue(), [weak, processIdentifier, generation, clip] {
        auto fields = ScrollModeFocusProbes::scanInputFields(processIdentifier, clip);
        platform::MainQueue::async(
            [weak, processIdentifier, generation, fields = std::move(fields)]() mutable {
                if (auto controller = weak.lock()) {
                    controller->completeInputScan(processIdentifier, generation, std::move(fields));
                }
            });
    });
}

void ScrollModeController::completeInputScan(std::int32_t processIdentifier,
                                             std::uint64_t generation,
                                             std::vector<ScrollModeInputField> fields) {
    if (!isActive_ || activateGeneration_ != generation ||
        activeProcessIdentifier_ != processIdentifier || !isFrontmost(processIdentifier)) {
        return;
    }
    if (fields.empty()) {
        deactivate();
        return;
    }
    if (fields.size() == 1) {
        auto point = fields.front().center;
        deactivate();
        postLeftClick(point);
        return;
    }
    presentInputHints(std::move(fields));
}

void ScrollModeController::presentInputHints(std::vector<ScrollModeInputField> fields) {
    stableInsertionSort(fields, readsBefore);
    auto count = std::min(fields.size(), labelAlphabet.size());
    inputTargetsAX_.clear();
    inputLabelToIndex_.clear();
    std::vector<platform::ScreenRect> frames;
    std::vector<std::string> labels;
    for (std::size_t index = 0; index < count; ++index) {
        char letter = labelAlphabet[index];
        inputLabelToIndex_[letter] = index;
        inputTargetsAX_.push_back(fields[index].center);
        labels.push_back(std::string(1, static_cast<char>(letter - 'a' + 'A')));
        frames.push_back(platform::toScreenSpace(fields[index].frame, primaryScreenMaxY_));
    }
    std::optional<platform::ScreenRect> clip;
    if (windowFrameAX_) {
        clip = platform::toScreenSpace(*windowFrameAX_, primaryScreenMaxY_);
    }
    services().hintOverlay->show(frames, labels, std::vector<std::string>(count, "AXTextField"),
                                 std::vector<bool>(count, false), clip, std::nullopt);
    isInputOverlayShown_ = true;
    inputSelectionActive_ = true;
}

void ScrollModeController::handleInputHintKey(const std::optional<std::string>& characters) {
    if (characters && characters->size() == 1) {
        char letter = (*characters)[0];
        if (letter >= 'A' && letter <= 'Z') {
            letter = static_cast<char>(letter - 'A' + 'a');
        }
        auto found = inputLabelToIndex_.find(letter);
        if (found != inputLabelToIndex_.end() && found->second < inputTargetsAX_.size()) {
            auto point = inputTargetsAX_[found->second];
            deactivate();
            postLeftClick(point);
            return;
        }
    }
    services().beep->beep();
}

void ScrollModeController::postLeftClick(platform::DesktopPoint point) {
    auto& poster = platform::EventPoster::current();
    auto down = poster.createMouseEvent(platform::EventType::leftMouseDown, point,
                                        platform::MouseButton::left);
    auto up = poster.createMouseEvent(platform::EventType::leftMouseUp, point,
                                      platform::MouseButton::left);
    if (!down || !up) {
        return;
    }
    poster.postEvent(*down);
    poster.postEvent(*up);
}

} // namespace tarvello
