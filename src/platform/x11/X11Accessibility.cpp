#include "platform/x11/X11Accessibility.h"

#include "platform/desktop/AXAnswers.h"
#include "platform/desktop/AXNames.h"
#include "platform/x11/X11DesktopState.h"
#include "platform/x11/X11Observer.h"
#include "platform/x11/X11WindowActions.h"

#include <algorithm>

namespace tarvello::platform {

namespace {

using axanswers::noValue;
using axanswers::unsupported;
using axanswers::value;

AXAttributeResult invalid() {
    return {AXError::invalidElement, std::nullopt};
}

AXError errorOf(X11ActionResult result) {
    switch (result) {
    case X11ActionResult::done:
        return AXError::success;
    case X11ActionResult::gone:
        return AXError::invalidElement;
    case X11ActionResult::unconfirmed:
        break;
    }
    return AXError::cannotComplete;
}

const char* subroleOf(const X11ClientWindow& window) {
    if (window.skipTaskbar || !X11Snapshot::isListed(window)) {
        return AXSubrole::unknown;
    }
    switch (window.type) {
    case X11WindowType::dialog:
        return AXSubrole::dialog;
    case X11WindowType::utility:
    case X11WindowType::toolbar:
        return "AXFloatingWindow";
    default:
        return AXSubrole::standardWindow;
    }
}

const char* roleDescriptionOf(const X11ClientWindow& window) {
    std::string_view subrole = subroleOf(window);
    if (subrole == AXSubrole::standardWindow) {
        return "standard window";
    }
    if (subrole == AXSubrole::dialog) {
        return "dialog";
    }
    return subrole == "AXFloatingWindow" ? "floating window" : "window";
}

// The window an element belongs to, when the element is a window or one of its buttons.
std::optional<xcb_window_t> windowOfToken(std::uint64_t token) {
    auto kind = X11Element::kindOf(token);
    if (kind == X11Element::windowKind || kind == X11Element::closeButtonKind ||
        kind == X11Element::zoomButtonKind || kind == X11Element::minimizeButtonKind) {
        return X11Element::windowOf(token);
    }
    return std::nullopt;
}

// The element and its ancestors, nearest first.
std::vector<std::uint64_t> chainOf(std::uint64_t token) {
    std::vector<std::uint64_t> chain{token};
    if (auto window = windowOfToken(token);
        window && X11Element::kindOf(token) != X11Element::windowKind) {
        chain.push_back(X11Element::window(*window));
    }
    if (token != X11Element::application) {
        chain.push_back(X11Element::application);
    }
    return chain;
}

// The window of the element, if it is there and belongs to the element's process.
const X11ClientWindow* windowOf(const X11Snapshot& snapshot, const AXElement& element) {
    auto id = windowOfToken(element.token());
    auto* window = id ? snapshot.window(*id) : nullptr;
    if (!window || snapshot.owner(*id) != element.processIdentifier()) {
        return nullptr;
    }
    return window;
}

bool elementExists(const X11Snapshot& snapshot, int processIdentifier, std::uint64_t token) {
    if (token == X11Element::application) {
        return snapshot.application(processIdentifier) != nullptr;
    }
    return windowOf(snapshot, AXElement(processIdentifier, token)) != nullptr;
}

AXElementList windowElements(const X11Snapshot& snapshot, int pid) {
    AXElementList list;
    for (auto id : snapshot.listedWindows(pid)) {
        // Like an application's own list, only the windows of the desktop shown.
        if (snapshot.isOnCurrentDesktop(*snapshot.window(id))) {
            list.emplace_back(pid, X11Element::window(id));
        }
    }
    return list;
}

AXAttributeResult readApplication(const X11Snapshot& snapshot, int pid,
                                  std::string_view attribute) {
    auto* application = snapshot.application(pid);
    if (!application) {
        return invalid();
    }
    auto state = application->running->state();
    if (attribute == AXAttribute::role) {
        return value(AXRole::application);
    }
    if (attribute == AXAttribute::roleDescription) {
        return value("application");
    }
    if (attribute == AXAttribute::title) {
        return state.localizedName ? value(*state.localizedName) : noValue();
    }
    if (attribute == AXAttribute::windows || attribute == AXAttribute::children) {
        return value(windowElements(snapshot, pid));
    }
    if (attribute == AXAttribute::focusedWindow || attribute == AXAttribute::mainWindow) {
        auto focused = snapshot.focusedWindow(pid);
        return focused ? value(AXElement(pid, X11Element::window(*focused))) : noValue();
    }
    if (attribute == AXAttribute::hidden) {
        return value(state.isHidden);
    }
    if (attribute == AXAttribute::frontmost) {
        return value(state.isActive);
    }
    if (attribute == AXAttribute::parent) {
        return noValue();
    }
    return unsupported();
}

AXAttributeResult readWindow(const X11Snapshot& snapshot, const AXElement& element,
                             const X11ClientWindow& window, std::string_view attribute) {
    auto pid = element.processIdentifier();
    auto frame = snapshot.frameOf(window);
    if (attribute == AXAttribute::role) {
        return value(AXRole::window);
    }
    if (attribute == AXAttribute::subrole) {
        return value(subroleOf(window));
    }
    if (attribute == AXAttribute::roleDescription) {
        return value(roleDescriptionOf(window));
    }
    if (attribute == AXAttribute::title) {
        return window.title ? value(*window.title) : noValue();
    }
    if (attribute == AXAttribute::position) {
        return value(frame.origin());
    }
    if (attribute == AXAttribute::size) {
        return value(frame.size());
    }
    if (attribute == AXAttribute::minimized) {
        return value(window.hidden);
    }
    if (attribute == AXAttribute::main) {
        return value(snapshot.focusedWindow(pid) == window.id);
    }
    if (attribute == AXAttribute::focused) {
        return value(snapshot.root.activeWindow == window.id);
    }
    if (attribute == AXAttribute::fullScreen) {
        return value(window.fullScreen);
    }
    if (attribute == AXAttribute::parent) {
        return value(AXElement(pid, X11Element::application));
    }
    if (attribute == AXAttribute::window || attribute == AXAttribute::topLevelUIElement) {
        return value(AXElement(pid, X11Element::window(window.id)));
    }
    if (attribute == AXAttribute::children) {
        return value(AXElementList{});
    }
    if (attribute == AXAttribute::closeButton) {
        return value(AXElement(pid, X11Element::closeButtonKind | window.id));
    }
    if (attribute == AXAttribute::zoomButton) {
        return value(AXElement(pid, X11Element::zoomButtonKind | window.id));
    }
    if (attribute == "AXMinimizeButton") {
        return value(AXElement(pid, X11Element::minimizeButtonKind | window.id));
    }
    return unsupported();
}

AXAttributeResult readButton(const AXElement& element, const X11ClientWindow& window,
                             std::string_view attribute) {
    auto kind = X11Element::kindOf(element.token());
    auto pid = element.processIdentifier();
    if (attribute == AXAttribute::role) {
        return value(AXRole::button);
    }
    if (attribute == AXAttribute::subrole) {
        return value(kind == X11Element::closeButtonKind  ? AXSubrole::closeButton
                     : kind == X11Element::zoomButtonKind ? AXSubrole::zoomButton
                                                          : AXSubrole::minimizeButton);
    }
    if (attribute == AXAttribute::parent || attribute == AXAttribute::window ||
        attribute == AXAttribute::topLevelUIElement) {
        return value(AXElement(pid, X11Element::window(window.id)));
    }
    if (attribute == AXAttribute::children) {
        return value(AXElementList{});
    }
    return unsupported();
}

} // namespace

X11Accessibility::X11Accessibility(std::shared_ptr<X11DesktopState> state,
                                   std::shared_ptr<X11WindowActions> actions)
    : state_(std::move(state)), actions_(std::move(actions)) {}

bool X11Accessibility::isProcessTrusted() {
    return state_->isConnected();
}

bool X11Accessibility::isProcessTrustedWithPrompt(bool) {
    return isProcessTrusted();
}

AXElement X11Accessibility::applicationElement(int processIdentifier) {
    return AXElement(processIdentifier, X11Element::application);
}

AXElement X11Accessibility::systemWideElement() {
    return AXElement(0, X11Element::systemWide);
}

bool X11Accessibility::exists(int processIdentifier, std::uint64_t token) const {
    return elementExists(*state_->snapshot(), processIdentifier, token);
}

AXAttributeResult X11Accessibility::copyAttributeValue(const AXElement& element,
                                                       std::string_view attribute) {
    if (element.isNull()) {
        return {AXError::illegalArgument, std::nullopt};
    }
    auto snapshot = state_->snapshot();
    auto token = element.token();
    if (token == X11Element::application) {
        return readApplication(*snapshot, element.processIdentifier(), attribute);
    }
    if (token == X11Element::systemWide) {
        return unsupported();
    }
    auto* window = windowOf(*snapshot, element);
    if (!window) {
        return invalid();
    }
    if (X11Element::kindOf(token) == X11Element::windowKind) {
        return readWindow(*snapshot, element, *window, attribute);
    }
    return readButton(element, *window, attribute);
}

AXMultipleAttributeResult
X11Accessibility::copyMultipleAttributeValues(const AXElement& element,
                                              const std::vector<std::string_view>& attributes) {
    std::vector<AXAttributeResult> values;
    for (auto attribute : attributes) {
        auto answer = copyAttributeValue(element, attribute);
        if (answer.error == AXError::invalidElement || answer.error == AXError::illegalArgument) {
            return {answer.error, std::nullopt};
        }
        values.push_back(std::move(answer));
    }
    return {AXError::success, std::move(values)};
}

AXSettableResult X11Accessibility::isAttributeSettable(const AXElement& element,
                                                       std::string_view attribute) {
    if (!exists(element.processIdentifier(), element.token())) {
        return {AXError::invalidElement, false};
    }
    auto kind = X11Element::kindOf(element.token());
    if (element.token() == X11Element::application) {
        return {AXError::success,
                attribute == AXAttribute::frontmost || attribute == AXAttribute::hidden};
    }
    bool settable = kind == X11Element::windowKind &&
                    (attribute == AXAttribute::position || attribute == AXAttribute::size ||
                     attribute == AXAttribute::minimized || attribute == AXAttribute::main ||
                     attribute == AXAttribute::focused);
    return {AXError::success, settable};
}

AXError X11Accessibility::setAttributeValue(const AXElement& element, std::string_view attribute,
                                            const AXValue& value) {
    if (element.isNull()) {
        return AXError::illegalArgument;
    }
    if (!exists(element.processIdentifier(), element.token())) {
        return AXError::invalidElement;
    }
    return act(element, attribute, value);
}

AXError X11Accessibility::act(const AXElement& element, std::string_view attribute,
                              const AXValue& value) {
    auto pid = element.processIdentifier();
    auto* flag = value.get<bool>();
    if (element.token() == X11Element::application) {
        if (attribute == AXAttribute::frontmost && flag) {
            return !*flag || actions_->activateApplication(pid) ? AXError::success
                                                                : AXError::cannotComplete;
        }
        if (attribute == AXAttribute::hidden && flag) {
            bool done = *flag ? actions_->hideApplication(pid) : actions_->unhideApplication(pid);
            return done ? AXError::success : AXError::cannotComplete;
        }
        return AXError::attributeUnsupported;
    }
    if (X11Element::kindOf(element.token()) != X11Element::windowKind) {
        return AXError::attributeUnsupported;
    }
    auto window = X11Element::windowOf(element.token());
    if (attribute == AXAttribute::position) {
        auto* point = value.get<DesktopPoint>();
        return point ? errorOf(actions_->moveAndResize(window, *point, std::nullopt))
                     : AXError::illegalArgument;
    }
    if (attribute == AXAttribute::size) {
        auto* size = value.get<Size>();
        return size ? errorOf(actions_->moveAndResize(window, std::nullopt, *size))
                    : AXError::illegalArgument;
    }
    if (attribute == AXAttribute::minimized) {
        if (!flag) {
            return AXError::illegalArgument;
        }
        return errorOf(*flag ? actions_->minimize(window) : actions_->restore(window));
    }
    if (attribute == AXAttribute::main || attribute == AXAttribute::focused) {
        if (!flag) {
            return AXError::illegalArgument;
        }
        // Nothing takes a window's focus away but another window's.
        return *flag ? errorOf(actions_->activate(window)) : AXError::success;
    }
    return AXError::attributeUnsupported;
}

AXError X11Accessibility::performAction(const AXElement& element, std::string_view action) {
    if (element.isNull()) {
        return AXError::illegalArgument;
    }
    auto snapshot = state_->snapshot();
    auto token = element.token();
    if (token == X11Element::application || token == X11Element::systemWide) {
        return token == X11Element::application &&
                       !snapshot->application(element.processIdentifier())
                   ? AXError::invalidElement
                   : AXError::actionUnsupported;
    }
    auto* window = windowOf(*snapshot, element);
    if (!window) {
        return AXError::invalidElement;
    }
    auto kind = X11Element::kindOf(token);
    if (kind == X11Element::windowKind) {
        return action == AXAction::raise ? errorOf(actions_->raise(window->id))
                                         : AXError::actionUnsupported;
    }
    if (action != AXAction::press) {
        return AXError::actionUnsupported;
    }
    if (kind == X11Element::closeButtonKind) {
        return errorOf(actions_->close(window->id));
    }
    if (kind == X11Element::zoomButtonKind) {
        return errorOf(actions_->setZoomed(window->id, !window->isMaximized()));
    }
    return errorOf(actions_->minimize(window->id));
}

AXActionNamesResult X11Accessibility::copyActionNames(const AXElement& element) {
    if (!exists(element.processIdentifier(), element.token())) {
        return {AXError::invalidElement, {}};
    }
    auto kind = X11Element::kindOf(element.token());
    if (kind == X11Element::windowKind) {
        return {AXError::success, {AXAction::raise}};
    }
    if (element.token() == X11Element::application) {
        return {AXError::success, {}};
    }
    return {AXError::success, {AXAction::press}};
}

AXElementResult X11Accessibility::elementAtPosition(const AXElement& application, float x,
                                                    float y) {
    auto snapshot = state_->snapshot();
    bool systemWide = application.token() == X11Element::systemWide;
    if (!systemWide) {
        if (application.token() != X11Element::application) {
            return {AXError::illegalArgument, {}};
        }
        if (!snapshot->application(application.processIdentifier())) {
            return {AXError::invalidElement, {}};
        }
    }
    DesktopPoint point{x, y};
    for (auto id : snapshot->frontToBack()) {
        auto* window = snapshot->window(id);
        auto owner = snapshot->owner(id);
        if (!window || !owner || !snapshot->isOnScreen(*window) ||
            !snapshot->frameOf(*window).contains(point)) {
            continue;
        }
        if (systemWide) {
            return {AXError::success, AXElement(*owner, X11Element::window(id))};
        }
        if (*owner == application.processIdentifier()) {
            return {AXError::success, AXElement(*owner, X11Element::window(id))};
        }
    }
    return {AXError::noValue, {}};
}

AXWindowNumberResult X11Accessibility::windowNumber(const AXElement& element) {
    if (element.isNull()) {
        return {AXError::illegalArgument, 0};
    }
    if (!exists(element.processIdentifier(), element.token())) {
        return {AXError::invalidElement, 0};
    }
    auto window = windowOfToken(element.token());
    return window ? AXWindowNumberResult{AXError::success, *window}
                  : AXWindowNumberResult{AXError::failure, 0};
}

AXObserverCreation X11Accessibility::createObserver(int processIdentifier,
                                                    AXObserverCallback callback) {
    if (!callback) {
        return {AXError::illegalArgument, nullptr};
    }
    if (!state_->snapshot()->application(processIdentifier)) {
        return {AXError::failure, nullptr};
    }
    auto observer = std::make_shared<X11Observer>(
        processIdentifier, callback,
        [weak = std::weak_ptr<X11DesktopState>(state_),
         weakForeign = std::weak_ptr<Foreign>(foreign_)](int pid, std::uint64_t token) {
            auto state = weak.lock();
            if (!state) {
                return false;
            }
            if (elementExists(*state->snapshot(), pid, token)) {
                return true;
            }
            auto foreign = weakForeign.lock();
            if (!foreign) {
                return false;
            }
            std::lock_guard lock(foreign->mutex);
            return foreign->elements.exists && foreign->elements.exists(pid, token);
        });
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
    observers_.push_back(observer);
    return {AXError::success, observer};
}

void X11Accessibility::setForeignElements(ForeignElements elements) {
    std::lock_guard lock(foreign_->mutex);
    foreign_->elements = std::move(elements);
}

void X11Accessibility::deliver(const X11DesktopEvent& event) {
    std::vector<std::shared_ptr<X11Observer>> listening;
    auto chain = chainOf(event.token);
    {
        std::lock_guard lock(foreign_->mutex);
        const auto& windowOf = foreign_->elements.windowOf;
        if (auto window = windowOf ? windowOf(event.token) : 0) {
            chain.insert(chain.begin() + 1, window);
        }
    }
    {
        std::lock_guard lock(mutex_);
        for (const auto& weak : observers_) {
            if (auto observer = weak.lock();
                observer && observer->processIdentifier() == event.processIdentifier) {
                listening.push_back(std::move(observer));
            }
        }
    }
    AXElement element(event.processIdentifier, event.token);
    for (const auto& observer : listening) {
        observer->deliver(element, chain, event.name);
    }
}

} // namespace tarvello::platform
