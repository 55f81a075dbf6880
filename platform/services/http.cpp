#include "platform/services/http.h"

#include <cctype>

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

HttpResponse classify_status(HttpResponse r) {
    if (r.error != HttpError::none) return r;
    if (r.status < 200 || r.status > 299) {
        r.error = HttpError::http_status;
        r.message = "HTTP status " + std::to_string(r.status) + " from " + r.url;
    }
    return r;
}

PictureResponse picture_from_response(const HttpResponse& r) {
    PictureResponse p;
    p.url = r.url;
    p.status = r.status;
    p.error = r.error;
    p.message = r.message;
    if (!r.ok()) return p;
    Image image;
    std::string why;
    if (!decode_image_memory(reinterpret_cast<const std::uint8_t*>(r.body.data()), r.body.size(), image, &why)) {
        p.error = HttpError::decode;
        p.message = "picture from " + r.url + ": " + why;
        return p;
    }
    p.picture = make_picture(r.url, std::move(image));
    return p;
}

Async<PictureResponse> HttpClient::get_picture(const std::string& url) {
    Async<PictureResponse> out;
    get_text(url).then([out](const HttpResponse& r) { out.resolve(picture_from_response(r)); });
    return out;
}

int install_http_client(World& world, std::shared_ptr<HttpClient> client) {
    world.set_service<HttpClient>(std::move(client));
    // Looked up each frame so that a replaced client is the one polled.
    return world.add_system(SystemPhase::input, [](World& w, float) {
        if (auto* http = w.service<HttpClient>()) http->poll();
    });
}

}  // namespace lk
