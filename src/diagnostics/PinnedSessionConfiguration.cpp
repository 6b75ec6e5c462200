#include "diagnostics/PinnedSessionConfiguration.h"

#include "diagnostics/DERReader.h"
#include "diagnostics/TarvelloPinnedURLProtocol.h"

#include <algorithm>
#include <mutex>

namespace tarvello {

using namespace platform;

SessionConfiguration makePinnedSessionConfiguration() {
    SessionConfiguration configuration = SessionConfiguration::ephemeral();
    configuration.timeoutIntervalForRequest = 10;
    configuration.timeoutIntervalForResource = 30;
    configuration.tlsMinimumSupportedProtocolVersion = TlsProtocolVersion::tls13;
    configuration.httpMaximumConnectionsPerHost = 1;
    configuration.protocolClasses.clear();
    return configuration;
}

ChallengeDisposition handlePinnedServerTrustChallenge(const ServerTrustChallenge& challenge,
                                                      const TarvelloTLSPinningPolicy& policy) {
    try {
        policy.validate(challenge.serverTrust, challenge.host);
        return ChallengeDisposition::useCredential;
    } catch (const PinningException&) {
    } catch (const DERException&) {
    }
    return ChallengeDisposition::cancelAuthenticationChallenge;
}

SessionConfiguration tarvello_defaultSessionConfiguration(SessionConfiguration configuration) {
    auto pinned = TarvelloPinnedURLProtocol::protocolClass();
    auto& classes = configuration.protocolClasses;
    if (std::find(classes.begin(), classes.end(), pinned) == classes.end()) {
        classes.insert(classes.begin(), pinned);
    }
    return configuration;
}

void installPinnedSessionConfiguration() {
    static std::mutex installLock;
    static bool installed = false;
    std::lock_guard lock(installLock);
    if (installed) {
        return;
    }
    SessionConfiguration::decorateDefaultFactory([](const SessionConfiguration::Factory& previous) {
        return tarvello_defaultSessionConfiguration(previous());
    });
    installed = true;
}

} // namespace tarvello
