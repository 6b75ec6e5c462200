#include "platform/net/CurlLibrary.h"

#include "platform/core/Log.h"

#include <dlfcn.h>

#include <optional>
#include <string>

namespace tarvello::platform {

namespace {

constexpr const char* libraryName = "libcurl.so.4";
// The soname of the OpenSSL build the transfers' TLS hooks are written for; libcurl loads it.
constexpr const char* tlsLibraryName = "libssl.so.3";

template <typename Function>
bool resolve(void* library, const char* name, Function& function, const char* owner = "libcurl") {
    function = library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    if (function == nullptr) {
        Log::component("Network", std::string(owner) + " lacks " + name);
    }
    return function != nullptr;
}

std::optional<CurlLibrary> load() {
    // Never closed: curl keeps global state (TLS, DNS threads) for the life of the process.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        Log::component("Network", std::string("HTTPS is unavailable: ") +
                                      (error != nullptr ? error : libraryName));
        return std::nullopt;
    }
    CurlLibrary curl{};
    const bool complete = resolve(library, "curl_global_init", curl.global_init) &&
                          resolve(library, "curl_easy_init", curl.easy_init) &&
                          resolve(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                          resolve(library, "curl_easy_setopt", curl.easy_setopt) &&
                          resolve(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                          resolve(library, "curl_easy_strerror", curl.easy_strerror) &&
                          resolve(library, "curl_free", curl.free) &&
                          resolve(library, "curl_slist_append", curl.slist_append) &&
                          resolve(library, "curl_slist_free_all", curl.slist_free_all) &&
                          resolve(library, "curl_url", curl.url) &&
                          resolve(library, "curl_url_cleanup", curl.url_cleanup) &&
                          resolve(library, "curl_url_get", curl.url_get) &&
                          resolve(library, "curl_url_set", curl.url_set) &&
                          resolve(library, "curl_multi_init", curl.multi_init) &&
                          resolve(library, "curl_multi_cleanup", curl.multi_cleanup) &&
                          resolve(library, "curl_multi_setopt", curl.multi_setopt) &&
                          resolve(library, "curl_multi_add_handle", curl.multi_add_handle) &&
                          resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
                          resolve(library, "curl_multi_perform", curl.multi_perform) &&
                          resolve(library, "curl_multi_poll", curl.multi_poll) &&
                          resolve(library, "curl_multi_wakeup", curl.multi_wakeup) &&
                          resolve(library, "curl_multi_info_read", curl.multi_info_read);
    // Without it no transfer could check a server's chain: none is made.
    const bool tls = complete && resolve(dlopen(tlsLibraryName, RTLD_NOW | RTLD_LOCAL),
                                         "SSL_CTX_set_cert_verify_callback",
                                         curl.ssl_ctx_set_cert_verify_callback, "libssl");
    if (!tls || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return std::nullopt;
    }
    return curl;
}

} // namespace

const CurlLibrary* CurlLibrary::loaded() {
    static const std::optional<CurlLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace tarvello::platform
