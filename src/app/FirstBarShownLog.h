#pragma once

#include <QObject>

#include <functional>

namespace tarvello {

// Says once, when the first bar is on screen (its window exposed), how long after the process
// began and with how much of the process's CPU: what a start costs the person waiting for the
// bar. Watches the application's events until then, and nothing after.
class FirstBarShownLog final : public QObject {
public:
    static void install();
    // Runs `work` on the main queue `seconds` after the first bar is on screen (at once when it
    // already is): what the bar does not need waits for it. Never when no bar shows.
    static void afterShown(double seconds, std::function<void()> work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstBarShownLog(QObject* parent) : QObject(parent) {}
};

} // namespace tarvello
