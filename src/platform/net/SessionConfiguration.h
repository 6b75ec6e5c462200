#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace tarvello::platform {

class UrlProtocolClass;

enum class TlsProtocolVersion { tls12, tls13 };

// How a session connects. This client keeps nothing between requests by design: no cookies,
// no response cache, no stored credentials, and it never waits for connectivity; so every
// configuration is as private as an ephemeral one.
struct SessionConfiguration {
    // Longest wait for the connection and, after that, between two pieces of data.
    double timeoutIntervalForRequest = 60;
    // Longest a whole task may take, redirects included.
    double timeoutIntervalForResource = 7 * 24 * 3600;
    TlsProtocolVersion tlsMinimumSupportedProtocolVersion = TlsProtocolVersion::tls12;
    long httpMaximumConnectionsPerHost = 6;
    // Consulted in order before the built-in HTTPS loading; the first that claims a request
    // loads it.
    std::vector<std::shared_ptr<const UrlProtocolClass>> protocolClasses;

    static SessionConfiguration ephemeral() { return {}; }

    // The configuration code gets when it asks for the process's usual one: whatever the
    // installed factory makes (by default the plain configuration).
    static SessionConfiguration defaultConfiguration();

    using Factory = std::function<SessionConfiguration()>;
    // Puts another factory in place and returns the one it replaces.
    static Factory exchangeDefaultFactory(Factory factory);
    // In one step, replaces the factory with one that builds on it.
    static void
    decorateDefaultFactory(std::function<SessionConfiguration(const Factory& previous)> decorator);
};

} // namespace tarvello::platform
