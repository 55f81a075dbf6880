// HttpClient on libcurl's multi interface, shared by the headless and the
// desktop backends.
// Implements: GET of text and pictures over http and https, redirects (to
// http/https only), connect and total timeouts, a body size cap, a
// User-Agent, non-blocking progress (curl_multi_perform once a frame, never
// a wait).
// Lacks: other methods than GET, request headers, cookies, progress reports.
//
// Destroying the client drops requests still in flight: their Asyncs never
// resolve (no callback runs while the world is being torn down). Call
// cancel_all() and poll() first to have them end as network errors
// "cancelled".
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/http.h"

namespace lk {

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    Async<HttpResponse> get_text(const std::string& url) override;
    void poll() override;
    std::size_t pending() const override;
    void cancel_all() override;

    struct Request;  // one transfer; defined with the libcurl code

private:
    HttpResponse finish(Request& req, int curl_code);

    void* multi_ = nullptr;  // CURLM*, kept out of this header
    std::unordered_map<void*, std::unique_ptr<Request>> requests_;
    // Ended without a transfer (refused address, cancelled); resolved by the
    // next poll so that every completion arrives from the frame loop.
    std::vector<std::pair<Async<HttpResponse>, HttpResponse>> settled_;
};

}  // namespace lk
