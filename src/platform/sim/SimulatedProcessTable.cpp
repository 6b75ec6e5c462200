#include "platform/sim/SimulatedProcessTable.h"

#include <csignal>

namespace tarvello::platform {

void SimulatedProcessTable::add(Process process) {
    std::lock_guard lock(mutex_);
    processes_[process.processIdentifier] = std::move(process);
}

void SimulatedProcessTable::remove(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    processes_.erase(processIdentifier);
}

void SimulatedProcessTable::setOwner(std::int32_t processIdentifier,
                                     std::optional<ProcessOwner> owner) {
    std::lock_guard lock(mutex_);
    owners_[processIdentifier] = std::move(owner);
}

void SimulatedProcessTable::endAfterNextListing(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    endingAfterListing_.insert(processIdentifier);
}

std::vector<std::pair<std::int32_t, int>> SimulatedProcessTable::sentSignals() const {
    std::lock_guard lock(mutex_);
    return signals_;
}

std::optional<std::vector<std::int32_t>> SimulatedProcessTable::processIdentifiers() {
    std::lock_guard lock(mutex_);
    std::vector<std::int32_t> identifiers;
    for (const auto& [identifier, process] : processes_) {
        identifiers.push_back(identifier);
    }
    for (auto identifier : endingAfterListing_) {
        processes_.erase(identifier);
    }
    endingAfterListing_.clear();
    return identifiers;
}

std::optional<ProcessStartTime> SimulatedProcessTable::startTime(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    auto found = processes_.find(processIdentifier);
    auto result = found == processes_.end() ? std::nullopt : found->second.startTime;
    if (auto replacement = replacements_.find(processIdentifier);
        replacement != replacements_.end() && --replacement->second.first <= 0) {
        processes_[processIdentifier] = std::move(replacement->second.second);
        replacements_.erase(replacement);
    }
    return result;
}

void SimulatedProcessTable::replaceAfterStartTimeReads(std::int32_t processIdentifier, int reads,
                                                       Process replacement) {
    std::lock_guard lock(mutex_);
    replacements_[processIdentifier] = {reads, std::move(replacement)};
}

std::optional<std::string> SimulatedProcessTable::executablePath(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    auto found = processes_.find(processIdentifier);
    return found == processes_.end() ? std::nullopt : found->second.executablePath;
}

std::optional<ProcessOwner> SimulatedProcessTable::owner(std::int32_t processIdentifier) {
    std::lock_guard lock(mutex_);
    auto found = processes_.find(processIdentifier);
    if (found == processes_.end()) {
        return std::nullopt;
    }
    auto owner = owners_.find(processIdentifier);
    return owner == owners_.end() ? std::optional(ProcessOwner{}) : owner->second;
}

bool SimulatedProcessTable::sendSignal(std::int32_t processIdentifier, int signal) {
    std::lock_guard lock(mutex_);
    auto found = processes_.find(processIdentifier);
    if (found == processes_.end()) {
        return false;
    }
    signals_.emplace_back(processIdentifier, signal);
    if (signal == SIGKILL || signal == SIGTERM) {
        processes_.erase(found);
    }
    return true;
}

} // namespace tarvello::platform
