#include "platform/core/GlobalQueues.h"

namespace tarvello::platform {

namespace {

DispatchQueue makeGlobal(const char* label, QualityOfService qos) {
    return DispatchQueue(label, DispatchQueue::Kind::concurrent, qos);
}

} // namespace

const DispatchQueue& globalQueue(QualityOfService qos) {
    static const DispatchQueue userInteractive = makeGlobal(
        "co.morvane.Tarvello.global.user-interactive", QualityOfService::userInteractive);
    static const DispatchQueue userInitiated =
        makeGlobal("co.morvane.Tarvello.global.user-initiated", QualityOfService::userInitiated);
    static const DispatchQueue standard =
        makeGlobal("co.morvane.Tarvello.global.default", QualityOfService::standard);
    static const DispatchQueue utility =
        makeGlobal("co.morvane.Tarvello.global.utility", QualityOfService::utility);
    static const DispatchQueue background =
        makeGlobal("co.morvane.Tarvello.global.background", QualityOfService::background);
    switch (qos) {
    case QualityOfService::userInteractive:
        return userInteractive;
    case QualityOfService::userInitiated:
        return userInitiated;
    case QualityOfService::utility:
        return utility;
    case QualityOfService::background:
        return background;
    case QualityOfService::standard:
    case QualityOfService::unspecified:
        break;
    }
    return standard;
}

} // namespace tarvello::platform
