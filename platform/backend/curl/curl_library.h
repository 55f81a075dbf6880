// libcurl, loaded when the first request is made rather than with the
// program: the library and the TLS stack it brings cost several MiB of
// memory and milliseconds of start-up that a run without requests never
// needs. The load runs on a thread of its own, so no frame waits for it;
// whoever started it waits for it before the program ends.
#pragma once

#include <curl/curl.h>
#include <string>

namespace lk {

// The entry points the HTTP client calls, looked up in the loaded library.
struct CurlApi {
    CURLcode (*global_init)(long flags);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
};

enum class CurlLoad { not_started, loading, ready, failed };

// Starts loading the library (and its global set-up) in the background, once
// per process; later calls only report how far it got. `api` is filled once
// ready, `error` once failed.
CurlLoad load_curl(const CurlApi** api, std::string* error);

// Returns once no load is running (at once when none was started). Called
// before the program ends: a load cut by exit crashes in the TLS stack's
// set-up while exit tears it down.
void wait_for_curl_load();

}  // namespace lk
