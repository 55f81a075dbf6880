/*
 * Turns finished HTTP exchanges into responses and decodes downloaded pictures away from the game
 * thread. get_picture files an Async under a number and chains onto get_text; the decoded result
 * goes into a mutex-guarded list, from which finish_picture_decodes resolves the Async on the game
 * thread. The system added by install_http_client drives both steps once a frame.
 */
#include "platform/services/http.h"

#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/scene/world.h"

namespace lk {

const char* http_error_name(HttpError e) {
    switch (e) {
        case HttpError::none: return "none";
        case HttpError::network: return "network";
        case HttpError::http_status: return "http_status";
        case HttpError::decode: return "decode";
    }
    return "none";
}

bool is_http_url(const std::string& url) {
    auto starts = [&url](const char* scheme) {
        std::size_t i = 0;
        for (; scheme[i]; ++i)
            if (i >= url.size() || std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return url.size() > i;  // something after the scheme
    };
    return starts("http://") || starts("https://");
}

HttpResponse network_error(const std::string& url, std::string message) {
    HttpResponse r;
    r.url = url;
    r.error = HttpError::network;
    r.message = std::move(message);
    return r;
}

HttpResponse classify_status(HttpResponse r) {
    // An earlier error wins: a network error has status 0, which the range test below would
    // otherwise relabel as http_status.
    if (r.error != HttpError::none) return r;
    if (r.status < 200 || r.status > 299) {
        r.error = HttpError::http_status;
        r.message = "HTTP status " + std::to_string(r.status) + " from " + r.url;
    }
    return r;
}

PictureResponse picture_from_response(const HttpResponse& r, int max_side) {
    PictureResponse p;
    p.url = r.url;
    p.status = r.status;
    p.error = r.error;
    p.message = r.message;
    // The address, status and error are already copied, so a failed transfer reports its own
    // reason and leaves the picture null.
    if (!r.ok()) return p;
    Image image;
    std::string why;
    if (!decode_image_memory(reinterpret_cast<const std::uint8_t*>(r.body.data()), r.body.size(), image, &why,
                             max_side)) {
        p.error = HttpError::decode;
        p.message = "picture from " + r.url + ": " + why;
        return p;
    }
    p.picture = make_picture(r.url, std::move(image));
    return p;
}

// Pictures decoded on their threads, by request number, waiting for the
// game's thread. The threads see nothing else of the client.
struct HttpClient::DecodedPictures {
    // Guards `done` and `decoding`, which the decode threads and the game thread both touch.
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, PictureResponse>> done;
    int decoding = 0;  // threads not yet done
    std::condition_variable finished;
};

Async<PictureResponse> HttpClient::get_picture(const std::string& url, int max_side) {
    Async<PictureResponse> out;
    if (!decoded_) decoded_ = std::make_shared<DecodedPictures>();
    const std::uint64_t id = ++next_decode_;
    decoding_.emplace(id, out);
    // Captures the shared state and not `this`, so a detached thread can finish after the client
    // is gone.
    get_text(url).then([id, max_side, shared = decoded_](const HttpResponse& r) {
        if (!r.ok()) {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->done.emplace_back(id, picture_from_response(r, max_side));
            return;
        }
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // A browser build without threads decodes in place.
        PictureResponse p = picture_from_response(r, max_side);
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->done.emplace_back(id, std::move(p));
#else
        {
            // Counted before the thread starts, so wait_for_decodes can't see zero while a decode
            // is about to begin.
            std::lock_guard<std::mutex> lock(shared->mutex);
            ++shared->decoding;
        }
        std::thread([shared, id, r, max_side] {
            PictureResponse p = picture_from_response(r, max_side);
            // The result is stored and the count lowered under one lock, so a waiter that sees
            // zero also finds every result in `done`.
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->done.emplace_back(id, std::move(p));
            --shared->decoding;
            shared->finished.notify_all();
        }).detach();
#endif
    });
    return out;
}

// Counts running decode threads only, not transfers; the results still need
// finish_picture_decodes.
bool HttpClient::wait_for_decodes(std::chrono::steady_clock::time_point deadline) {
    if (!decoded_) return true;
    std::unique_lock<std::mutex> lock(decoded_->mutex);
    return decoded_->finished.wait_until(lock, deadline, [this] { return decoded_->decoding == 0; });
}

void HttpClient::finish_picture_decodes() {
    if (!decoded_) return;
    std::vector<std::pair<std::uint64_t, PictureResponse>> done;
    {
        std::lock_guard<std::mutex> lock(decoded_->mutex);
        // Swapping keeps the lock short and lets the resolving below run without it.
        done.swap(decoded_->done);
    }
    for (auto& [id, p] : done) {
        auto it = decoding_.find(id);
        if (it == decoding_.end()) continue;
        const Async<PictureResponse> out = it->second;
        // Erased before resolving, so pictures_pending no longer counts this one when its waiters
        // run.
        decoding_.erase(it);
        out.resolve(std::move(p));
    }
}

int install_http_client(World& world, std::shared_ptr<HttpClient> client) {
    world.set_service<HttpClient>(std::move(client));
    // Looked up each frame so that a replaced client is the one polled.
    return world.add_system(SystemPhase::news, [](World& w, float) {
        if (auto* http = w.service<HttpClient>()) {
            // Polling first lets a transfer that fails in this frame be handed over in the same
            // frame.
            http->poll();
            http->finish_picture_decodes();
        }
    });
}

}  // namespace lk
