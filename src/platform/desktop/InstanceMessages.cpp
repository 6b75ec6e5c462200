#include "platform/desktop/InstanceMessages.h"

#include "platform/core/DispatchQueue.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tarvello::platform {

namespace {

nlohmann::json encodeValue(const InstanceMessageValue& value) {
    return std::visit([](const auto& held) { return nlohmann::json(held); }, value);
}

std::optional<InstanceMessageValue> decodeValue(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // Unsigned values beyond the signed range are not ours to carry.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return InstanceMessageValue(value.get<std::int64_t>());
    }
    if (value.is_number_float()) {
        return InstanceMessageValue(value.get<double>());
    }
    if (value.is_boolean()) {
        return InstanceMessageValue(value.get<bool>());
    }
    if (value.is_string()) {
        return InstanceMessageValue(value.get<std::string>());
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> encodeInstanceMessage(const InstanceMessage& message) {
    nlohmann::json info = nlohmann::json::object();
    for (const auto& [key, value] : message.userInfo) {
        info[key] = encodeValue(value);
    }
    nlohmann::json json{{"name", message.name},
                        {"object", message.object ? nlohmann::json(*message.object) : nullptr},
                        {"userInfo", info}};
    try {
        auto text = json.dump();
        if (text.size() > maximumInstanceMessageSize) {
            return std::nullopt;
        }
        return text;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // text that is not UTF-8
    }
}

std::optional<InstanceMessage> decodeInstanceMessage(std::string_view text) {
    if (text.size() > maximumInstanceMessageSize) {
        return std::nullopt;
    }
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    auto name = json.find("name");
    auto object = json.find("object");
    auto info = json.find("userInfo");
    if (name == json.end() || !name->is_string() || info == json.end() || !info->is_object()) {
        return std::nullopt;
    }
    InstanceMessage message{name->get<std::string>(), std::nullopt, {}};
    if (object != json.end() && object->is_string()) {
        message.object = object->get<std::string>();
    } else if (object != json.end() && !object->is_null()) {
        return std::nullopt;
    }
    for (const auto& [key, value] : info->items()) {
        if (auto decoded = decodeValue(value)) {
            message.userInfo.emplace(key, *decoded);
        }
    }
    return message;
}

InstanceMessageChannel& InstanceMessageChannel::current() {
    return serviceSlot().get();
}

ServiceSlot<InstanceMessageChannel>& InstanceMessageChannel::serviceSlot() {
    static ServiceSlot<InstanceMessageChannel> instance(
        [] { return std::make_shared<InProcessInstanceBus>(); });
    return instance;
}

void InProcessInstanceBus::post(std::int32_t, const InstanceMessage& message) {
    if (auto text = encodeInstanceMessage(message)) {
        postWire(*text);
    }
}

std::uint64_t InstanceMessageObservers::add(std::string name, std::optional<std::string> object,
                                            Handler handler) {
    std::lock_guard lock(mutex_);
    auto identifier = nextIdentifier_++;
    observers_[identifier] = {std::move(name), std::move(object),
                              std::make_shared<const Handler>(std::move(handler))};
    return identifier;
}

bool InstanceMessageObservers::remove(std::uint64_t identifier) {
    std::lock_guard lock(mutex_);
    observers_.erase(identifier);
    return observers_.empty();
}

std::vector<std::weak_ptr<const InstanceMessageObservers::Handler>>
InstanceMessageObservers::matching(const InstanceMessage& message) const {
    std::lock_guard lock(mutex_);
    std::vector<std::weak_ptr<const Handler>> handlers;
    for (const auto& [identifier, observer] : observers_) {
        if (observer.name == message.name && observer.object == message.object) {
            handlers.push_back(observer.handler);
        }
    }
    return handlers;
}

void InProcessInstanceBus::postWire(std::string_view text) {
    auto message = decodeInstanceMessage(text);
    if (!message) {
        return;
    }
    for (auto& handler : observers_.matching(*message)) {
        MainQueue::async([handler, message = *message] {
            if (auto receiver = handler.lock()) {
                (*receiver)(message);
            }
        });
    }
}

ObserverToken InProcessInstanceBus::observe(std::int32_t, std::string name,
                                            std::optional<std::string> object,
                                            std::function<void(const InstanceMessage&)> handler) {
    auto identifier = observers_.add(std::move(name), std::move(object), std::move(handler));
    std::weak_ptr<InProcessInstanceBus> weakSelf = weak_from_this();
    return std::make_unique<NotificationObserverToken>([weakSelf, identifier] {
        if (auto self = weakSelf.lock()) {
            self->observers_.remove(identifier);
        }
    });
}

} // namespace tarvello::platform
