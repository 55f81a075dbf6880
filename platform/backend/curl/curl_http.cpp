/*
 * Runs GET requests on one libcurl multi handle, moved on a little by each poll(). A request
 * starts at once when libcurl is there; otherwise it sits in waiting_ until start_waiting() hands
 * it over. Running transfers are kept in requests_ under their easy handle, and answers that need
 * no transfer in settled_. poll() gathers both kinds of ending and resolves the Asyncs, so
 * get_text() and cancel_all() never call a listener themselves.
 */
#include "platform/backend/curl/curl_http.h"

#include <thread>
#include <utility>

#include "platform/backend/curl/curl_library.h"

namespace lk {

// Lives on the heap behind a unique_ptr because libcurl keeps raw pointers to it and to
// error_buffer: the address must hold while the containers move their entries, and until
// easy_cleanup.
struct CurlHttpClient::Request {
    CURL* easy = nullptr;
    Async<HttpResponse> async;
    std::string url;
    std::string body;
    std::size_t cap = 0;
    bool over_cap = false;
    char error_buffer[CURL_ERROR_SIZE] = {};
};

namespace {

CURLM* as_multi(void* p) { return static_cast<CURLM*>(p); }

// Takes one piece of the body. The cap is tested before appending, so body never grows beyond it:
// with a cap of 10 and 8 bytes held, a piece of 3 would make 11 and is refused, while a piece of 2
// fits. over_cap lets finish() tell this from other write errors.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& req = *static_cast<CurlHttpClient::Request*>(user);
    const size_t n = size * count;
    if (req.body.size() + n > req.cap) {
        req.over_cap = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    req.body.append(data, n);
    return n;
}

// Rounds to the nearest millisecond, so 0.25 gives 250. Zero and negative values give 0, which
// libcurl reads as its default for the connect timeout and as no limit for the whole transfer.
long millis(double seconds) { return seconds > 0 ? static_cast<long>(seconds * 1000.0 + 0.5) : 0L; }

}  // namespace

CurlHttpClient::CurlHttpClient(HttpOptions options) { options_ = std::move(options); }

CurlHttpClient::~CurlHttpClient() {
    // A load this client asked for must not be running when the program ends.
    wait_for_curl_load();
    // Each easy handle leaves the multi handle before it is freed, and the multi handle goes last,
    // as libcurl requires. api_ is set whenever requests_ or multi_ holds something, since only
    // start() fills them.
    for (auto& [easy, req] : requests_) {
        api_->multi_remove_handle(as_multi(multi_), req->easy);
        api_->easy_cleanup(req->easy);
    }
    requests_.clear();
    if (multi_) api_->multi_cleanup(as_multi(multi_));
}

Async<HttpResponse> CurlHttpClient::get_text(const std::string& url) {
    Async<HttpResponse> async;
    if (!is_http_url(url)) {
        settled_.emplace_back(async,
                              network_error(url, "refused address '" + url + "': only http and https are fetched"));
        return async;
    }
    auto req = std::make_unique<Request>();
    req->async = async;
    req->url = url;
    req->cap = options_.max_body_bytes;
    if (api_ && waiting_.empty()) {
        start(std::move(req), settled_);
    } else {
        waiting_.push_back(std::move(req));
        // Null arguments: this call only sets the load going, and start_waiting() picks up its
        // result.
        load_curl(nullptr, nullptr);
    }
    return async;
}

void CurlHttpClient::start_waiting(std::vector<std::pair<Async<HttpResponse>, HttpResponse>>& done) {
    if (waiting_.empty()) return;
    std::string why;
    const CurlLoad state = load_curl(&api_, &why);
    // From here the load is settled, and every waiting request either starts or ends with the
    // load's error. A failed load is not tried again, so later requests end the same way at a
    // following poll().
    if (state == CurlLoad::loading || state == CurlLoad::not_started) return;
    std::vector<std::unique_ptr<Request>> waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& req : waiting) {
        if (state == CurlLoad::failed)
            done.emplace_back(req->async, network_error(req->url, why + " (" + req->url + ")"));
        else start(std::move(req), done);
    }
}

void CurlHttpClient::start(std::unique_ptr<Request> req,
                           std::vector<std::pair<Async<HttpResponse>, HttpResponse>>& done) {
    if (!multi_) multi_ = api_->multi_init();
    const std::string& url = req->url;
    CURL* easy = multi_ ? api_->easy_init() : nullptr;
    if (!easy) {
        done.emplace_back(req->async, network_error(url, "cannot start a request for " + url));
        return;
    }
    req->easy = easy;
    const auto set = api_->easy_setopt;
    set(easy, CURLOPT_URL, url.c_str());
    set(easy, CURLOPT_HTTPGET, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    set(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    set(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    set(easy, CURLOPT_FOLLOWLOCATION, 1L);
    set(easy, CURLOPT_MAXREDIRS, static_cast<long>(options_.max_redirects));
    set(easy, CURLOPT_USERAGENT, options_.user_agent.c_str());
    set(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(options_.connect_timeout_seconds));
    set(easy, CURLOPT_TIMEOUT_MS, millis(options_.total_timeout_seconds));
    set(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.max_body_bytes));
    set(easy, CURLOPT_ACCEPT_ENCODING, "");  // whatever this libcurl can decode
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_WRITEFUNCTION, on_body);
    set(easy, CURLOPT_WRITEDATA, req.get());
    set(easy, CURLOPT_ERRORBUFFER, req->error_buffer);

    // The request is not in requests_ yet, so nothing else would free a handle that is refused
    // here.
    if (api_->multi_add_handle(as_multi(multi_), easy) != CURLM_OK) {
        api_->easy_cleanup(easy);
        done.emplace_back(req->async, network_error(url, "cannot queue a request for " + url));
        return;
    }
    requests_.emplace(easy, std::move(req));
}

void CurlHttpClient::poll() {
    std::vector<std::pair<Async<HttpResponse>, HttpResponse>> done = std::move(settled_);
    settled_.clear();
    start_waiting(done);

    if (!requests_.empty()) {
        int running = 0;
        api_->multi_perform(as_multi(multi_), &running);
        int left = 0;
        while (CURLMsg* msg = api_->multi_info_read(as_multi(multi_), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = requests_.find(msg->easy_handle);
            if (it == requests_.end()) continue;
            std::unique_ptr<Request> req = std::move(it->second);
            requests_.erase(it);
            const CURLcode code = msg->data.result;  // read before the handle goes
            api_->multi_remove_handle(as_multi(multi_), req->easy);
            done.emplace_back(req->async, finish(*req, code));
            api_->easy_cleanup(req->easy);
        }
    }
    // Resolved last: a listener may start new requests.
    for (auto& [async, response] : done) async.resolve(std::move(response));
}

HttpResponse CurlHttpClient::finish(Request& req, int curl_code) {
    HttpResponse r;
    r.url = req.url;
    long status = 0;
    api_->easy_getinfo(req.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = static_cast<int>(status);
    const auto code = static_cast<CURLcode>(curl_code);
    if (code == CURLE_OK) {
        r.body = std::move(req.body);
        return classify_status(std::move(r));
    }
    r.error = HttpError::network;
    // Both forms of the size limit end here: libcurl gives up when the announced size is too
    // large, on_body when the bytes that arrive are.
    if (req.over_cap || code == CURLE_FILESIZE_EXCEEDED) {
        r.message = "response from " + req.url + " is larger than " + std::to_string(req.cap) + " bytes";
    } else {
        r.message = std::string(api_->easy_strerror(code));
        if (req.error_buffer[0]) r.message += std::string(": ") + req.error_buffer;
        r.message += " (" + req.url + ")";
    }
    return r;
}

bool CurlHttpClient::wait_for_transfers(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Started here, they end as they would in poll(): errors go to the
        // next poll with the rest.
        start_waiting(settled_);
        int running = 0;
        // The transfers are moved on, but their end messages stay in the multi handle for poll()
        // to read. That is why running == 0 is enough to call the answers ready, with nothing
        // resolved here.
        if (waiting_.empty() && !requests_.empty()) api_->multi_perform(as_multi(multi_), &running);
        if (waiting_.empty() && running == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::size_t CurlHttpClient::pending() const { return requests_.size() + settled_.size() + waiting_.size(); }

void CurlHttpClient::cancel_all() {
    // The errors go to settled_, so pending() goes on counting these requests until the next
    // poll() delivers them.
    for (auto& [easy, req] : requests_) {
        api_->multi_remove_handle(as_multi(multi_), req->easy);
        api_->easy_cleanup(req->easy);
        settled_.emplace_back(req->async, network_error(req->url, "cancelled (" + req->url + ")"));
    }
    requests_.clear();
    for (auto& req : waiting_)
        settled_.emplace_back(req->async, network_error(req->url, "cancelled (" + req->url + ")"));
    waiting_.clear();
}

}  // namespace lk
