#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvello {

// One thread that reads beside the caller, so that a keystroke over tens of thousands of names
// waits for about half of the read. Any thread; a caller finding the partner busy with another
// read reads every part itself.
class LauncherReadPartner final {
public:
    static LauncherReadPartner& shared();
    LauncherReadPartner();
    ~LauncherReadPartner();
    LauncherReadPartner(const LauncherReadPartner&) = delete;
    LauncherReadPartner& operator=(const LauncherReadPartner&) = delete;

    // Runs `read(part)` for each part in [0, parts), the caller and the partner each taking the
    // next part not taken yet, so that neither waits long for the other; returns once every
    // part has ended. What a part throws is thrown here.
    void readInParts(std::size_t parts, const std::function<void(std::size_t)>& read);

private:
    void serve();

    std::mutex reader_; // held by the one caller the partner works for
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable ended_;
    const std::function<void()>* task_ = nullptr;
    std::exception_ptr failure_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tarvello
