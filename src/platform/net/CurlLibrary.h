#pragma once

#include <curl/curl.h>
#include <openssl/ssl.h>

namespace tarvello::platform {

// The libcurl functions the transfers call, loaded at the first transfer rather than linked:
// libcurl brings two dozen libraries of its own (TLS, LDAP, SSH, Kerberos ...) that the
// program's start would otherwise map and relocate for nothing. The one TLS function the
// transfers call comes from the TLS library libcurl brought, for the same reason.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_free) free;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_cleanup) multi_cleanup;
    decltype(&::curl_multi_setopt) multi_setopt;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::SSL_CTX_set_cert_verify_callback) ssl_ctx_set_cert_verify_callback;

    // Loaded and globally initialised once, on the first call from any thread. Null when the
    // library or one of its functions is missing; that is logged once.
    static const CurlLibrary* loaded();
};

} // namespace tarvello::platform
