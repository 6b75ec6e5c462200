#include "tracking/ApplicationNotificationStatusMonitor.h"

#include "platform/desktop/DockService.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/MainThreadCheck.h"
#include "platform/desktop/AXError.h"
#include "platform/desktop/Accessibility.h"
#include "workspace/core/WindowQuery.h"

#include <algorithm>
#include <utility>

namespace tarvello {

using platform::Accessibility;
using platform::AXElement;
using platform::AXError;
using platform::MainQueue;
using Monitor = ApplicationNotificationStatusMonitor;
using Registration = ApplicationNotificationObservedAXRegistration;

namespace {

constexpr double messagingTimeout = 1.0;

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool contains(const std::vector<Registration>& registrations, const Registration& registration) {
    return std::find(registrations.begin(), registrations.end(), registration) !=
           registrations.end();
}

} // namespace

const std::vector<std::string>& Monitor::structuralDockNotifications() {
    static const std::vector<std::string> names{"AXCreated", "AXUIElementDestroyed",
                                                "AXSelectedChildrenChanged"};
    return names;
}

const std::vector<std::string>& Monitor::valueDockNotifications() {
    static const std::vector<std::string> names{"AXValueChanged", "AXTitleChanged"};
    return names;
}

void Monitor::dockObserverCallback(platform::AXObserver&, const AXElement& element,
                                   const std::string& notification, void* refcon) {
    if (refcon) {
        static_cast<Monitor*>(refcon)->handleDockNotification(element, notification);
    }
}

// The observer's callbacks come only once its source is installed on the main thread, which a
// monitor gone meanwhile never does.
Monitor::DockProcessRead Monitor::readDockProcess(std::optional<int> observedProcessIdentifier,
                                                  void* refcon) {
    DockProcessRead read;
    read.processIdentifier = platform::DockService::current().dockProcessIdentifier();
    if (!read.processIdentifier) {
        return read;
    }
    auto& accessibility = Accessibility::current();
    read.applicationElement = accessibility.applicationElement(*read.processIdentifier);
    accessibility.setMessagingTimeout(read.applicationElement, messagingTimeout);
    if (observedProcessIdentifier == read.processIdentifier) {
        return read;
    }
    read.creation =
        accessibility.createObserver(*read.processIdentifier, &Monitor::dockObserverCallback);
    if (read.creation->error != AXError::success || !read.creation->observer) {
        return read;
    }
    for (const auto& name : structuralDockNotifications()) {
        auto code = read.creation->observer->addNotification(read.applicationElement, name, refcon);
        if (code == AXError::success || code == AXError::notificationAlreadyRegistered) {
            read.registered.push_back(name);
        } else if (code == AXError::notificationUnsupported) {
            read.unsupported.push_back(name);
        }
    }
    return read;
}

Monitor::DockObserverState Monitor::ensureDockObserver(const DockProcessRead& dock) {
    TARVELLO_CHECK_MAIN_THREAD();
    int pid = *dock.processIdentifier;
    if (dockObserverProcessIdentifier && *dockObserverProcessIdentifier != pid) {
        markDockObservationUnhealthy("Dock process identifier changed");
    }
    if (dockObserverProcessIdentifier != pid || !dockObserver) {
        removeDockObserver();
        // An observer dropped while the read was on its way is made again by the next refresh.
        if (!dock.creation || dock.creation->error != AXError::success ||
            !dock.creation->observer) {
            if (isDockObservationHealthy) {
                isDockObservationHealthy = false;
                updateRefreshTimer();
            }
            return {};
        }
        dockObserver = dock.creation->observer;
        dockObserverProcessIdentifier = pid;
        for (const auto& name : dock.registered) {
            observedDockRegistrations.push_back({dock.applicationElement, name});
        }
        for (const auto& name : dock.unsupported) {
            unsupportedDockRegistrations.push_back({dock.applicationElement, name});
        }
        dockObserver->addRunLoopSourceToMainRunLoop();
    }
    auto element = dock.applicationElement;
    // What the new observer could not register is tried again here, as at every refresh.
    auto registered = registerDockNotifications(element, structuralDockNotifications());
    return {true, !registered.empty(), element};
}

void Monitor::removeDockObserver() {
    if (auto observer = std::exchange(dockObserver, nullptr)) {
        for (const auto& registration : observedDockRegistrations) {
            observer->removeNotification(registration.element, registration.notification);
        }
        observer->removeRunLoopSourceFromMainRunLoop();
    }
    observedDockRegistrations.clear();
    unsupportedDockRegistrations.clear();
    dockObserverProcessIdentifier.reset();
}

std::vector<std::string> Monitor::registerDockNotifications(const AXElement& element,
                                                            const std::vector<std::string>& names) {
    std::vector<std::string> registered;
    if (!dockObserver) {
        return registered;
    }
    for (const auto& name : names) {
        Registration registration{element, name};
        if (contains(observedDockRegistrations, registration)) {
            registered.push_back(name);
            continue;
        }
        if (contains(unsupportedDockRegistrations, registration)) {
            continue;
        }
        auto code = dockObserver->addNotification(element, name, this);
        if (code == AXError::success || code == AXError::notificationAlreadyRegistered) {
            observedDockRegistrations.push_back(std::move(registration));
            registered.push_back(name);
        } else if (code == AXError::notificationUnsupported) {
            unsupportedDockRegistrations.push_back(std::move(registration));
        }
        // Any other failure is tried again at the next refresh.
    }
    return registered;
}

Monitor::DockCoverage Monitor::registerDockElementObservations(
    int dockProcessIdentifier,
    const std::vector<ApplicationNotificationDockObservedElement>& elements) {
    if (!dockObserver || dockObserverProcessIdentifier != dockProcessIdentifier ||
        elements.empty()) {
        return {};
    }
    DockCoverage coverage;
    std::size_t items = 0;
    std::size_t coveredItems = 0;
    for (const auto& observed : elements) {
        Accessibility::current().setMessagingTimeout(observed.element, messagingTimeout);
        if (observed.isApplicationItem) {
            items += 1;
            if (!registerDockNotifications(observed.element, valueDockNotifications()).empty()) {
                coveredItems += 1;
            }
        } else if (!registerDockNotifications(observed.element, structuralDockNotifications())
                        .empty()) {
            coverage.lists = true;
        }
    }
    coverage.items = items > 0 && coveredItems == items;
    return coverage;
}

bool Monitor::isDockRegistrationWanted(
    const Registration& registration, const AXElement& dockApplicationElement,
    const std::vector<ApplicationNotificationDockObservedElement>& elements) {
    if (registration.element == dockApplicationElement &&
        contains(structuralDockNotifications(), registration.notification)) {
        return true;
    }
    return std::any_of(elements.begin(), elements.end(), [&](const auto& observed) {
        return observed.element == registration.element &&
               contains(observed.isApplicationItem ? valueDockNotifications()
                                                   : structuralDockNotifications(),
                        registration.notification);
    });
}

void Monitor::pruneDockRegistrations(
    int dockProcessIdentifier, const AXElement& dockApplicationElement,
    const std::vector<ApplicationNotificationDockObservedElement>& elements) {
    if (!dockObserver || dockObserverProcessIdentifier != dockProcessIdentifier) {
        return;
    }
    auto unwanted = [&](const Registration& registration) {
        return !isDockRegistrationWanted(registration, dockApplicationElement, elements);
    };
    std::erase_if(observedDockRegistrations, [&](const Registration& registration) {
        if (!unwanted(registration)) {
            return false;
        }
        auto code =
            dockObserver->removeNotification(registration.element, registration.notification);
        return code == AXError::success || code == AXError::notificationNotRegistered;
    });
    std::erase_if(unsupportedDockRegistrations, unwanted);
}

void Monitor::scheduleIncrementalStatusRefresh(const AXElement& element,
                                               const std::string& reason) {
    if (!isActive()) {
        return;
    }
    auto same = std::find(pendingIncrementalStatusElements.begin(),
                          pendingIncrementalStatusElements.end(), element);
    if (same != pendingIncrementalStatusElements.end()) {
        *same = element;
    } else {
        pendingIncrementalStatusElements.push_back(element);
    }
    for (const auto& item : std::exchange(pendingIncrementalStatusWorkItems, {})) {
        item->cancel();
    }
    auto generation = ++incrementalStatusGeneration;
    auto elements = pendingIncrementalStatusElements;
    for (std::size_t index = 0; index < incrementalPassDelays.size(); ++index) {
        auto item = platform::WorkItem::make(
            [weak = weakSelf(), generation, index, elements, reason] {
                if (auto self = weak.lock()) {
                    self->runIncrementalPass(generation, index, elements, reason);
                }
            },
            "Dock badge incremental pass");
        pendingIncrementalStatusWorkItems.push_back(item);
        MainQueue::asyncAfter(incrementalPassDelays[index], item);
    }
}

void Monitor::runIncrementalPass(std::int64_t generation, std::size_t index,
                                 const std::vector<AXElement>& elements,
                                 const std::string& reason) {
    if (generation != incrementalStatusGeneration) {
        return;
    }
    if (index + 1 == incrementalPassDelays.size()) {
        pendingIncrementalStatusElements.clear();
        pendingIncrementalStatusWorkItems.clear();
    }
    startIncrementalStatusQuery(elements, generation, reason);
}

void Monitor::startIncrementalStatusQuery(const std::vector<AXElement>& elements,
                                          std::int64_t generation, const std::string& reason) {
    if (!isActive() || generation != incrementalStatusGeneration ||
        !dockObserverProcessIdentifier) {
        fallBackToFullBurst("incremental fallback: " + reason);
        return;
    }
    IncrementalQuery query{generation,
                           dockObservationInvalidationGeneration,
                           *dockObserverProcessIdentifier,
                           ++incrementalStatusQuerySequence,
                           snapshotRevision,
                           elements,
                           reason};
    performWindowQuery(makeAXQueryQueue(), [weak = weakSelf(), query, bundles = tileBundles] {
        auto read = readIncrementalDockStatuses(query.elements, *bundles);
        MainQueue::async([weak, query, read = std::move(read)] {
            if (auto self = weak.lock()) {
                self->applyIncrementalStatusResults(query, read);
            }
        });
    });
}

void Monitor::applyIncrementalStatusResults(const IncrementalQuery& query,
                                            const DockIncrementalRead& read) {
    if (!isActive() || query.generation != incrementalStatusGeneration ||
        query.invalidationGeneration != dockObservationInvalidationGeneration ||
        dockObserverProcessIdentifier != query.dockProcessIdentifier ||
        query.sequence <= latestAppliedIncrementalStatusQuerySequence) {
        return;
    }
    // An earlier pass of this generation may have moved the revision itself.
    bool baseIsCurrent = snapshotRevision == query.snapshotRevision ||
                         (latestAppliedIncrementalStatusGeneration == query.generation &&
                          snapshotRevision == latestAppliedIncrementalStatusSnapshotRevision);
    if (!read.isComplete || !baseIsCurrent || read.results.size() != query.elements.size()) {
        fallBackToFullBurst("incremental fallback: " + query.reason);
        return;
    }
    auto byBundleIdentifier = snapshot.badgeTextByBundleIdentifier;
    auto byApplicationPath = snapshot.badgeTextByApplicationPath;
    for (const auto& result : read.results) {
        if (result.badgeText) {
            byApplicationPath[result.applicationPath] = *result.badgeText;
            byBundleIdentifier[result.bundleIdentifier] = *result.badgeText;
        } else {
            byApplicationPath.erase(result.applicationPath);
            byBundleIdentifier.erase(result.bundleIdentifier);
        }
    }
    if (byBundleIdentifier != snapshot.badgeTextByBundleIdentifier ||
        byApplicationPath != snapshot.badgeTextByApplicationPath) {
        publishSnapshot(std::move(byBundleIdentifier), std::move(byApplicationPath));
    }
    latestAppliedIncrementalStatusQuerySequence = query.sequence;
    latestAppliedIncrementalStatusGeneration = query.generation;
    latestAppliedIncrementalStatusSnapshotRevision = snapshotRevision;
}

void Monitor::fallBackToFullBurst(const std::string& reason) {
    cancelIncrementalStatusRefresh();
    burstByHealth(reason);
}

void Monitor::cancelIncrementalStatusRefresh() {
    incrementalStatusGeneration += 1;
    for (const auto& item : std::exchange(pendingIncrementalStatusWorkItems, {})) {
        item->cancel();
    }
    pendingIncrementalStatusElements.clear();
}

} // namespace tarvello
