#pragma once

#include "platform/net/TestPki.h"
#include "support/RealWaits.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <strings.h>
#include <thread>
#include <utility>
#include <vector>

namespace tarvello::testing {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    std::string header(const std::string& name) const {
        for (const auto& [key, value] : headers) {
            if (strcasecmp(key.c_str(), name.c_str()) == 0) {
                return value;
            }
        }
        return {};
    }
};

struct CannedResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body = "ok";
};

// An HTTP/1.1 server on 127.0.0.1 that answers one connection at a time on its own thread,
// over TLS with the given identity or, when there is none, in plain text.
class TlsTestServer final {
public:
    struct Options {
        std::optional<ServerIdentity> identity;
        // TLS1_2_VERSION makes a server that cannot speak TLS 1.3.
        int maximumVersion = 0;
        std::function<CannedResponse(const ReceivedRequest&)> handler;
    };

    explicit TlsTestServer(Options options) : options_(std::move(options)) {
        if (options_.identity) {
            context_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate(context_, options_.identity->leaf());
            for (std::size_t index = 1; index < options_.identity->chain.size(); ++index) {
                SSL_CTX_add1_chain_cert(context_, options_.identity->chain[index].get());
            }
            SSL_CTX_use_PrivateKey(context_, options_.identity->key.get());
            if (options_.maximumVersion != 0) {
                SSL_CTX_set_max_proto_version(context_, options_.maximumVersion);
            }
        }
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~TlsTestServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        if (context_ != nullptr) {
            SSL_CTX_free(context_);
        }
    }

    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path = "/", const std::string& host = "localhost") const {
        return std::string(options_.identity ? "https" : "http") + "://" + host + ":" +
               std::to_string(port_) + path;
    }

    std::vector<ReceivedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int connections() const { return connections_; }
    // Waits until every connection accepted so far has been dealt with.
    void settle() const {
        eventually([this] { return handled_ >= connections_; }, "the server's connections");
    }
    int failedHandshakes() const { return failedHandshakes_; }
    // Bytes that arrived after a handshake that did not complete, or before any request.
    int strayBytes() const { return strayBytes_; }

private:
    using Reader = std::function<int(char*, int)>;
    using Writer = std::function<void(const std::string&)>;

    void serve() {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        while (!stopping_) {
            int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                continue;
            }
            ++connections_;
            timeval timeout{5, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            if (context_ == nullptr) {
                exchange(
                    [connection](char* buffer, int size) {
                        return static_cast<int>(::read(connection, buffer, size));
                    },
                    [connection](const std::string& text) {
                        (void)!::write(connection, text.data(), text.size());
                    });
            } else {
                serveTls(connection);
            }
            ::close(connection);
            ++handled_;
        }
    }

    void serveTls(int connection) {
        SSL* ssl = SSL_new(context_);
        SSL_set_fd(ssl, connection);
        if (SSL_accept(ssl) != 1) {
            ++failedHandshakes_;
            char buffer[256];
            while (true) {
                auto count = ::read(connection, buffer, sizeof buffer);
                if (count <= 0) {
                    break;
                }
            }
        } else {
            exchange([ssl](char* buffer, int size) { return SSL_read(ssl, buffer, size); },
                     [ssl](const std::string& text) {
                         SSL_write(ssl, text.data(), static_cast<int>(text.size()));
                     });
            SSL_shutdown(ssl);
        }
        ERR_clear_error();
        SSL_free(ssl);
    }

    void exchange(const Reader& read, const Writer& write) {
        std::string received;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
            int count = read(buffer, sizeof buffer);
            if (count <= 0) {
                strayBytes_ += static_cast<int>(received.size());
                return;
            }
            received.append(buffer, count);
        }
        ReceivedRequest request;
        std::string head = received.substr(0, headerEnd);
        auto lineEnd = head.find("\r\n");
        auto requestLine = head.substr(0, lineEnd);
        auto firstSpace = requestLine.find(' ');
        auto secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        request.path = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        std::size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (position < head.size()) {
            auto next = head.find("\r\n", position);
            if (next == std::string::npos) {
                next = head.size();
            }
            auto line = head.substr(position, next - position);
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                auto value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                request.headers.emplace_back(line.substr(0, colon), value);
            }
            position = next + 2;
        }
        request.body = received.substr(headerEnd + 4);
        auto length = request.header("Content-Length");
        std::size_t expected = length.empty() ? 0 : std::stoul(length);
        while (request.body.size() < expected) {
            int count = read(buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            request.body.append(buffer, count);
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        auto response = options_.handler ? options_.handler(request) : CannedResponse{};
        std::string text = "HTTP/1.1 " + std::to_string(response.status) + " Answer\r\n";
        for (const auto& [name, value] : response.headers) {
            text += name + ": " + value + "\r\n";
        }
        text += "Content-Length: " + std::to_string(response.body.size()) +
                "\r\nConnection: close\r\n\r\n" + response.body;
        write(text);
    }

    Options options_;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::atomic<int> connections_{0};
    std::atomic<int> handled_{0};
    std::atomic<int> failedHandshakes_{0};
    std::atomic<int> strayBytes_{0};
};

} // namespace tarvello::testing
