#include "platform/backend/web/web_http.h"

#include <cstring>
#include <emscripten/fetch.h>
#include <utility>

namespace lk {

namespace {

// Closing a fetch in flight calls its error callback at once; a fetch being
// closed has lost its user data, so that call is ignored.
void on_success(emscripten_fetch_t* f) {
    if (f->userData) static_cast<WebHttpClient*>(f->userData)->finished(f, true);
}
void on_error(emscripten_fetch_t* f) {
    if (f->userData) static_cast<WebHttpClient*>(f->userData)->finished(f, false);
}

void close_quietly(emscripten_fetch_t* f) {
    f->userData = nullptr;
    emscripten_fetch_close(f);
}

}  // namespace

WebHttpClient::WebHttpClient(HttpOptions options) { options_ = std::move(options); }

WebHttpClient::~WebHttpClient() {
    // Closing aborts the transfer; its callbacks no longer reach this client.
    for (auto& [fetch, req] : in_flight_) close_quietly(fetch);
}

Async<HttpResponse> WebHttpClient::get_text(const std::string& url) {
    Async<HttpResponse> async;
    if (!is_http_url(url)) {
        settled_.emplace_back(async,
                              network_error(url, "refused address '" + url + "': only http and https are fetched"));
        return async;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs =
        options_.total_timeout_seconds > 0 ? static_cast<unsigned>(options_.total_timeout_seconds * 1000.0 + 0.5) : 0u;
    attr.userData = this;
    attr.onsuccess = on_success;
    attr.onerror = on_error;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        settled_.emplace_back(async, network_error(url, "cannot start a request for " + url));
        return async;
    }
    in_flight_.emplace(fetch, Request{async, url});
    return async;
}

void WebHttpClient::finished(emscripten_fetch_t* fetch, bool success) {
    auto it = in_flight_.find(fetch);
    if (it == in_flight_.end()) {
        close_quietly(fetch);
        return;
    }
    Request req = std::move(it->second);
    in_flight_.erase(it);
    HttpResponse r;
    r.url = req.url;
    r.status = fetch->status;
    // A status of 65535, which is -1 in the 16-bit field, counts as no response just like 0.
    if (fetch->status == 0 || fetch->status == static_cast<unsigned short>(-1)) {
        // The browser gives no reason (refused, DNS, CORS, timeout look alike).
        r = network_error(req.url, std::string("no response from ") + req.url +
                                       (fetch->statusText[0] ? std::string(" (") + fetch->statusText + ")" : ""));
    } else if (static_cast<std::size_t>(fetch->numBytes) > options_.max_body_bytes) {
        // The comparison is strict: with a cap of 1000, a body of 1000 bytes passes and one of
        // 1001 becomes an error without its body.
        r = network_error(req.url, "response from " + req.url + " is larger than " +
                                       std::to_string(options_.max_body_bytes) + " bytes");
    } else {
        // A 404 arrives through on_error but still comes here, so the body sent with it is copied
        // before classify_status().
        if (fetch->data && fetch->numBytes > 0) r.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
        r = classify_status(std::move(r));
    }
    (void)success;  // the status says more than which callback ran
    // Closing frees the fetch with its data and status text, so all reads come before it.
    close_quietly(fetch);
    settled_.emplace_back(req.async, std::move(r));
}

void WebHttpClient::poll() {
    // Listeners may add refused requests to settled_ while the loop runs; taking the list away
    // first keeps the loop valid and leaves those for the next poll().
    auto done = std::move(settled_);
    settled_.clear();
    // Resolved last: a listener may start new requests.
    for (auto& [async, response] : done) async.resolve(std::move(response));
}

void WebHttpClient::cancel_all() {
    // Answers already settled keep their result. With three in flight and one settled, pending()
    // is 4 before and after, until poll() hands them out.
    auto cancelled = std::move(in_flight_);
    in_flight_.clear();
    for (auto& [fetch, req] : cancelled) {
        close_quietly(fetch);
        settled_.emplace_back(req.async, network_error(req.url, "cancelled (" + req.url + ")"));
    }
}

}  // namespace lk
