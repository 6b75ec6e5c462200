#pragma once

#include "diagnostics/TarvelloTLSPinningPolicy.h"
#include "platform/net/ServerTrust.h"
#include "platform/net/SessionConfiguration.h"

namespace tarvello {

// What every pinned session connects with: TLS 1.3 at least, short time-outs, one connection
// per host, and no protocol handlers, so the pinned handler never loads its own requests.
platform::SessionConfiguration makePinnedSessionConfiguration();

// The answer of every pinned session to a server's chain: the policy's, and nothing is sent
// unless it accepts.
platform::ChallengeDisposition
handlePinnedServerTrustChallenge(const platform::ServerTrustChallenge& challenge,
                                 const TarvelloTLSPinningPolicy& policy);

// A default configuration with the pinned protocol handler in front of its handlers, once.
platform::SessionConfiguration
tarvello_defaultSessionConfiguration(platform::SessionConfiguration configuration);

// From then on every default configuration of the process pins the pinned hosts. Only the
// first call has an effect.
void installPinnedSessionConfiguration();

} // namespace tarvello
