// A real HTTP server on 127.0.0.1 for the feed tests: fixture feeds and
// pictures at paths a test sets, plus the ways a feed can go wrong (slow,
// failing status, truncated body, not JSON, a picture that does not decode,
// a body over the size cap, redirects) and an address that refuses
// connections. Routes may change while the server runs; every request is
// counted by path.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <httplib.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/draw/image_write.h"

namespace feeds {

// A w x h picture of one colour, encoded as PNG.
inline std::string png(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    lk::Image image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, 255});
    return lk::encode_png(image);
}

class FeedServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        std::string type = "application/json";
        int delay_ms = 0;
        std::string redirect_to;  // a 302 to this address
        bool truncated = false;   // announces more bytes than it sends, then hangs up
    };

    FeedServer() {
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { respond(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the listen loop runs is lost and the join would hang.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        server_.stop();
        thread_.join();
    }
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(const std::string& path) const { return base() + path; }

    void set(const std::string& path, Route r) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(r);
    }
    static Route answer(int status, std::string body, std::string type = "application/json", int delay_ms = 0) {
        Route r;
        r.status = status;
        r.body = std::move(body);
        r.type = std::move(type);
        r.delay_ms = delay_ms;
        return r;
    }
    void json(const std::string& path, std::string body) { set(path, answer(200, std::move(body))); }
    void picture(const std::string& path, std::string bytes) { set(path, answer(200, std::move(bytes), "image/png")); }
    void status(const std::string& path, int code, std::string body = "server error") {
        set(path, answer(code, std::move(body), "text/plain"));
    }
    void slow(const std::string& path, int ms, std::string body, std::string type = "application/json") {
        set(path, answer(200, std::move(body), std::move(type), ms));
    }
    void redirect(const std::string& path, const std::string& to) {
        Route r;
        r.redirect_to = to;
        set(path, r);
    }
    void truncated(const std::string& path, std::string body) {
        Route r = answer(200, std::move(body));
        r.truncated = true;
        set(path, r);
    }
    void remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_.erase(path);
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_.clear();
        hits_.clear();
        order_.clear();
    }

    int hits(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = hits_.find(path);
        return it == hits_.end() ? 0 : it->second;
    }
    // Paths requested, in order (query strings included).
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_;
    }

private:
    void respond(const httplib::Request& req, httplib::Response& res) {
        Route r;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hits_[req.path];
            order_.push_back(req.target);
            auto it = routes_.find(req.path);
            if (it != routes_.end()) {
                r = it->second;
                found = true;
            }
        }
        if (!found) {
            res.status = 404;
            res.set_content("no such feed", "text/plain");
            return;
        }
        if (r.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delay_ms));
        if (!r.redirect_to.empty()) {
            res.set_redirect(r.redirect_to);
            return;
        }
        res.status = r.status;
        if (r.truncated) {
            const std::string body = r.body;
            res.set_content_provider(body.size() * 2, r.type, [body](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset == 0) sink.write(body.data(), body.size());
                return offset == 0;  // false ends the connection early
            });
            return;
        }
        res.set_content(r.body, r.type);
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::vector<std::string> order_;
};

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace feeds
