// HttpClient on emscripten_fetch (the browser's own HTTP stack).
// Implements: GET of text and pictures over http and https, the total
// timeout, the body size cap (checked once the body is in), cancelling.
// Lacks: a connect timeout apart from the total one, a redirect limit and a
// User-Agent (the browser decides those), and responses the page's origin
// may not read (cross-origin servers must allow it: a refused read arrives
// as a network error, as the browser reports it).
//
// The browser answers between frames; answers wait in a list until the next
// poll(), so listeners always run in the frame loop.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/http.h"

struct emscripten_fetch_t;

namespace lk {

class WebHttpClient final : public HttpClient {
public:
    explicit WebHttpClient(HttpOptions options = {});
    ~WebHttpClient() override;
    WebHttpClient(const WebHttpClient&) = delete;
    WebHttpClient& operator=(const WebHttpClient&) = delete;

    Async<HttpResponse> get_text(const std::string& url) override;
    void poll() override;
    std::size_t pending() const override { return in_flight_.size() + settled_.size(); }
    void cancel_all() override;

    // Called by the fetch callbacks.
    void finished(emscripten_fetch_t* fetch, bool success);

private:
    struct Request {
        Async<HttpResponse> async;
        std::string url;
    };
    std::unordered_map<emscripten_fetch_t*, Request> in_flight_;
    std::vector<std::pair<Async<HttpResponse>, HttpResponse>> settled_;
};

}  // namespace lk
