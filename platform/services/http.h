// HTTP GET of texts and pictures, for feeds and downloaded icons.
//
// Requests never block: a request returns an Async at once, and the backend
// resolves it from its per-frame poll on the game thread, so a routine can
// simply wait for it:
//
//   HttpResponse r = co_await world()->service<HttpClient>()->get_text(url);
//   if (r.error == HttpError::network) ...   // nothing came back at all
//
// A failure to reach the server (refused, DNS, timeout, TLS) is a `network`
// error; a server that answered with a non-2xx status is an `http_status`
// error that still carries the status and the body.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/base/assets.h"
#include "platform/scene/routine.h"

namespace lk {

class World;

enum class HttpError {
    none,
    network,      // no usable response: connection, DNS, timeout, TLS, size cap, refused scheme
    http_status,  // the server answered with a status outside 200-299
    decode,       // a picture whose body is not a decodable image
};
const char* http_error_name(HttpError e);

struct HttpResponse {
    std::string url;  // as requested
    int status = 0;   // 0 when no response arrived
    std::string body;
    HttpError error = HttpError::none;
    std::string message;  // the reason, when error != none
    bool ok() const { return error == HttpError::none; }
};

struct PictureResponse {
    std::string url;
    int status = 0;
    Picture picture;  // the whole image, set only when ok()
    HttpError error = HttpError::none;
    std::string message;
    bool ok() const { return error == HttpError::none; }
};

// The most a downloaded picture may have on a side: the largest a feed
// shows is a whole-screen advertisement.
constexpr int kRemotePictureMaxSide = 2048;
// A game's or an advertisement's icon is shown at most a few hundred pixels across.
constexpr int kIconPictureMaxSide = 512;

struct HttpOptions {
    double connect_timeout_seconds = 10;
    double total_timeout_seconds = 30;  // the whole transfer, redirects included
    std::size_t max_body_bytes = 16u << 20;
    int max_redirects = 10;
    std::string user_agent = "Latchkey/1.0";
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    virtual Async<HttpResponse> get_text(const std::string& url) = 0;
    // The body decoded into a picture covering the whole image, refused
    // (error decode) when it declares more than `max_side` pixels a side:
    // a downloaded picture is held to what its place can show (an icon
    // passes kIconPictureMaxSide). Backends that decode pictures natively
    // may override this.
    virtual Async<PictureResponse> get_picture(const std::string& url, int max_side = kRemotePictureMaxSide);

    // Resolves what has finished. Called once a frame; returns at once.
    virtual void poll() = 0;
    // Hands over the pictures decoded since the last call (get_picture
    // decodes on a thread of its own, so that no frame waits for a large
    // picture). Called once a frame after poll().
    void finish_picture_decodes();
    // Requests still in flight.
    virtual std::size_t pending() const = 0;
    // Pictures asked for and not yet handed over: their transfer is in
    // flight or their decode, on a thread that wakes nothing, is not done.
    std::size_t pictures_pending() const { return decoding_.size(); }
    // For a run on a virtual clock, between frames: waits until no picture
    // is still decoding, or until `deadline`. False when time ran out first.
    bool wait_for_decodes(std::chrono::steady_clock::time_point deadline);
    // Ends every pending request with a network error "cancelled", resolved
    // by the next poll like any other completion.
    virtual void cancel_all() = 0;

    // Applies to requests made afterwards.
    const HttpOptions& options() const { return options_; }
    void set_options(HttpOptions o) { options_ = std::move(o); }
    void set_timeouts(double connect_seconds, double total_seconds) {
        options_.connect_timeout_seconds = connect_seconds;
        options_.total_timeout_seconds = total_seconds;
    }

protected:
    HttpOptions options_;

private:
    struct DecodedPictures;
    std::shared_ptr<DecodedPictures> decoded_;                  // shared with the decode threads
    std::map<std::uint64_t, Async<PictureResponse>> decoding_;  // the game thread's own
    std::uint64_t next_decode_ = 0;
};

// True for an absolute http:// or https:// address (scheme in any case).
bool is_http_url(const std::string& url);
// A response for `url` that never came: a network error with its reason.
HttpResponse network_error(const std::string& url, std::string message);
// The error kind of a finished exchange: none for 2xx, else http_status.
HttpResponse classify_status(HttpResponse r);
// Turns a finished text response into a picture response.
PictureResponse picture_from_response(const HttpResponse& r, int max_side = kRemotePictureMaxSide);

// Makes `client` the world's HttpClient and polls it once a frame (input
// phase). Call once per world; returns the system id.
int install_http_client(World& world, std::shared_ptr<HttpClient> client);

}  // namespace lk
