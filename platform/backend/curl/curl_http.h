// HttpClient on libcurl's multi interface, shared by the headless and the
// desktop backends.
// Implements: GET of text and pictures over http and https, redirects (to
// http/https only), connect and total timeouts, a body size cap, a
// User-Agent, non-blocking progress (curl_multi_perform once a frame, never
// a wait). libcurl itself is loaded in the background when the first request
// is made (curl_library.h); requests made meanwhile wait for it, and end as
// network errors if it cannot be loaded.
// Lacks: other methods than GET, request headers, cookies, progress reports.
//
// Destroying the client drops requests still in flight: their Asyncs never
// resolve (no callback runs while the world is being torn down). Call
// cancel_all() and poll() first to have them end as network errors
// "cancelled".
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/http.h"

namespace lk {

struct CurlApi;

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
    // For a run on a virtual clock, between frames: moves the transfers on
    // until every request made has its answer ready for the next poll(), or
    // until `deadline`. False when time ran out first.
    bool wait_for_transfers(std::chrono::steady_clock::time_point deadline);

    struct Request;  // one transfer; defined with the libcurl code

private:
    HttpResponse finish(Request& req, int curl_code);
    // Hands the requests made while libcurl was loading to it once it is
    // there, or ends them when it cannot be loaded.
    void start_waiting(std::vector<std::pair<Async<HttpResponse>, HttpResponse>>& done);
    // Starts one transfer; false with the reason in `done` when it cannot.
    void start(std::unique_ptr<Request> req, std::vector<std::pair<Async<HttpResponse>, HttpResponse>>& done);

    const CurlApi* api_ = nullptr;                   // set once libcurl is loaded
    void* multi_ = nullptr;                          // CURLM*, kept out of this header
    std::vector<std::unique_ptr<Request>> waiting_;  // made before libcurl was loaded
    std::unordered_map<void*, std::unique_ptr<Request>> requests_;
    // Ended without a transfer (refused address, cancelled); resolved by the
    // next poll so that every completion arrives from the frame loop.
    std::vector<std::pair<Async<HttpResponse>, HttpResponse>> settled_;
};

}  // namespace lk
