// HTTP through the headless backend's libcurl client against a server on
// 127.0.0.1, with frames stepping while requests are in flight.
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "platform/backend/curl/curl_http.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/routine.h"
#include "platform/scene/world.h"
#include "platform/services/http.h"

namespace {

using namespace std::chrono_literals;
using lk::HttpError;

// A 3 x 2 picture whose pixels differ, encoded as PNG.
std::string make_png() {
    // Pixel i has red 40 * i and green 255 - 40 * i, so every pixel is distinct and a decoder that
    // mixes up order or rows is caught. The last one, i = 5, has red 200 and green 55, which the
    // download test looks for.
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 6; ++i) {
        rgba.push_back(static_cast<std::uint8_t>(40 * i));
        rgba.push_back(static_cast<std::uint8_t>(255 - 40 * i));
        rgba.push_back(7);
        rgba.push_back(255);
    }
    std::string out;
    // The encoder hands its output over through the callback, which appends it to the string
    // passed as context. The numbers are 3 wide, 2 high, 4 bytes a pixel and 12 bytes a row.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, 3, 2, 4, rgba.data(), 3 * 4);
    return out;
}

// A real server on a thread of its own, so requests travel through sockets while the test thread
// steps frames. The gate is the only state the two sides change together, and its mutex guards it.
class FeedServer {
public:
    FeedServer() : png_(make_png()) {
        server_.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello feed", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such feed", "text/plain");
        });
        // Answered only once the test opens the gate: a response that is late by its choice, not by a clock.
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(gate_mutex_);
            // Waiting releases the mutex, so release() can take it. The condition is tested before
            // sleeping and after each wake-up, so a gate already open lets the request straight
            // through.
            gate_.wait(lock, [this] { return gate_open_; });
            res.set_content("held body", "text/plain");
        });
        server_.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        // Leads from http to a local file, a scheme the client must not follow even when a server
        // sends it there.
        server_.Get("/redirect-file",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
        server_.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("User-Agent"), "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        // The same 5000 bytes as /big, but in pieces of 500 and with no length announced, so the
        // client can notice the excess only by counting what arrives.
        server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 5000) sink.done();
                else sink.write(std::string(500, 'y').data(), 500);
                return true;
            });
        });
        server_.Get("/pic.png",
                    [this](const httplib::Request&, httplib::Response& res) { res.set_content(png_, "image/png"); });
        // Binding comes before the thread starts, so the port is known and url() works as soon as
        // the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() that comes before the listen loop starts is lost, and the
        // join would then wait for ever: wait until it runs.
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FeedServer() {
        // The gate has to open first: a handler still waiting in /held would never return, and
        // shutting the server down would wait for it.
        release();
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    // Holds /held answers back until release().
    void hold() {
        std::lock_guard<std::mutex> lock(gate_mutex_);
        gate_open_ = false;
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(gate_mutex_);
            gate_open_ = true;
        }
        // Notifies after the lock is given up, so a woken handler does not run straight into a
        // held mutex. All are woken because several requests may be waiting.
        gate_.notify_all();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::string png_;
    std::mutex gate_mutex_;
    std::condition_variable gate_;
    bool gate_open_ = true;
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

// A port that refuses connections: bound, never listening.
class DeadPort {
public:
    // The port is left at 0, so the system picks a free one, and getsockname then tells which. As
    // long as the socket stays bound the number is taken, and with no listener behind it a
    // connection is refused.
    DeadPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~DeadPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class Http : public ::testing::Test {
protected:
    // One server serves the whole suite, while the runner and the client are made anew for each
    // test. Options or timeouts set in one test therefore do not reach the next, but the server's
    // gate does and is reset in SetUp and TearDown.
    static void SetUpTestSuite() { server_ = new FeedServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_GT(server_->port(), 0);
        services_ = lk::install_headless_services(runner_.world());
        ASSERT_TRUE(services_.http);
        ASSERT_EQ(runner_.world().service<lk::HttpClient>(), services_.http.get());
        // Each test starts with the gate closed, so /held stays unanswered until that test
        // releases it.
        server_->hold();
    }
    // Lets go of handlers that a test left waiting, as the timeout and cancel tests do, so that
    // they do not occupy the server's threads during later tests.
    void TearDown() override { server_->release(); }
    lk::HttpClient& http() { return *services_.http; }
    static std::string url(const std::string& path) { return server_->url(path); }

    // Steps frames, with a short real pause between them so that the
    // transfers can move, until `done`. Returns the frames stepped.
    template <class Done>
    int frames_until(Done done) {
        // The condition is tested before each frame, so one that already holds costs no frame and
        // returns 0. Simulated frames take hardly any real time, hence the sleep that gives the
        // server and the sockets a chance to work.
        int n = 0;
        while (!done()) {
            runner_.frames(1);
            ++n;
            std::this_thread::sleep_for(1ms);
        }
        return n;
    }
    template <class T>
    T wait(const lk::Async<T>& a) {
        frames_until([&] { return a.ready(); });
        EXPECT_TRUE(a.ready()) << "no answer in time";
        return a.ready() ? a.value() : T{};
    }

    static FeedServer* server_;
    lk::HeadlessRunner runner_;
    lk::HeadlessServices services_;
};
FeedServer* Http::server_ = nullptr;

TEST_F(Http, SuccessfulTexts) {
    struct Case {
        const char* path;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/text", "hello feed"},
        {"/redirect", "hello feed"},
        {"/agent", http().options().user_agent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const lk::HttpResponse r = wait(http().get_text(url(c.path)));
        EXPECT_TRUE(r.ok()) << r.message;
        EXPECT_EQ(r.error, HttpError::none);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, c.body);
        // The response carries the address that was asked for: after the redirect it is still
        // /redirect, not /text.
        EXPECT_EQ(r.url, url(c.path));
    }
    EXPECT_EQ(http().pending(), 0u);
}

TEST_F(Http, FailuresAreTold) {
    DeadPort dead;
    lk::HttpOptions small = http().options();
    // Far below the 5000 bytes of the two big answers, yet roomy enough for the short texts of the
    // other cases.
    small.max_body_bytes = 1000;
    http().set_options(small);
    struct Case {
        std::string url;
        HttpError error;
        int status;
        const char* message_has;
    };
    // Some message parts lack their first letter, so that they match with or without a capital.
    // The status is whatever the server had sent before the failure: 302 for the refused redirect,
    // 200 for a body that grew too large, and 0 where no answer came at all.
    const std::vector<Case> cases = {
        {url("/missing"), HttpError::http_status, 404, "404"},
        {"http://127.0.0.1:" + std::to_string(dead.port()) + "/text", HttpError::network, 0, "onnect"},
        {"ftp://127.0.0.1:" + std::to_string(server_->port()) + "/text", HttpError::network, 0, "only http"},
        {"file:///etc/hostname", HttpError::network, 0, "only http"},
        {"not an address", HttpError::network, 0, "only http"},
        {url("/redirect-file"), HttpError::network, 302, "rotocol"},
        {url("/big"), HttpError::network, 200, "larger than 1000 bytes"},
        {url("/big-chunked"), HttpError::network, 200, "larger than 1000 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const lk::HttpResponse r = wait(http().get_text(c.url));
        EXPECT_EQ(r.error, c.error) << lk::http_error_name(r.error) << ": " << r.message;
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.message.find(c.message_has), std::string::npos) << r.message;
        // Nothing partial is passed on: even the oversized bodies, which had begun to arrive, come
        // back empty.
        if (c.error == HttpError::network) {
            EXPECT_EQ(r.body, "");
        }
    }
    // An error status still carries what the server said.
    EXPECT_EQ(wait(http().get_text(url("/missing"))).body, "no such feed");
}

// Nothing resolves outside the frame loop: not even an address refused on
// the spot.
TEST_F(Http, CompletionsArriveFromThePoll) {
    const lk::Async<lk::HttpResponse> refused = http().get_text("gopher://x");
    const lk::Async<lk::HttpResponse> fine = http().get_text(url("/text"));
    // The refused scheme needs no network, yet its answer also waits for the next frame. Callers
    // can thus rely on a request never being ready when it is returned, and both count as pending
    // until then.
    EXPECT_FALSE(refused.ready());
    EXPECT_FALSE(fine.ready());
    EXPECT_EQ(http().pending(), 2u);
    runner_.frames(1);
    EXPECT_TRUE(refused.ready());
    wait(fine);
}

TEST_F(Http, SlowResponseDoesNotHoldFrames) {
    const auto slow = http().get_text(url("/held"));
    const auto fast = http().get_text(url("/text"));
    // The quick answer comes while the slow one is held back, and frames go
    // on meanwhile (a poll that waited for the slow one would never return).
    EXPECT_EQ(wait(fast).body, "hello feed");
    // The gate is still shut, so however many frames run, the slow request must remain the only
    // one pending.
    runner_.frames(50);
    EXPECT_FALSE(slow.ready());
    EXPECT_EQ(http().pending(), 1u);
    server_->release();
    EXPECT_EQ(wait(slow).body, "held body");
}

TEST_F(Http, TimeoutIsANetworkError) {
    http().set_timeouts(2, 0.2);
    // The gate stays shut for the whole test, so only the client's own time limit can end this
    // request, and with no reply received the status stays 0.
    const auto r = wait(http().get_text(url("/held")));  // never answered while the test runs
    EXPECT_EQ(r.error, HttpError::network) << r.message;
    EXPECT_NE(r.message.find("imeout"), std::string::npos) << r.message;
    EXPECT_EQ(r.status, 0);
}

TEST_F(Http, PictureDownloads) {
    const lk::PictureResponse p = wait(http().get_picture(url("/pic.png")));
    ASSERT_TRUE(p.ok()) << p.message;
    ASSERT_TRUE(p.picture && p.picture->image);
    EXPECT_EQ(p.status, 200);
    EXPECT_EQ(p.picture->image->width, 3);
    EXPECT_EQ(p.picture->image->height, 2);
    // 3 pixels make 0.03 units, that is 100 pixels to a unit.
    EXPECT_FLOAT_EQ(p.picture->size_in_units().x, 0.03f);
    EXPECT_FLOAT_EQ(p.picture->pivot.x, 0.5f);
    const auto& px = p.picture->image->rgba;
    // 3 * 2 pixels of 4 bytes. The last pixel begins at byte 4 * 5 = 20, and its values are those
    // make_png() gave to i = 5.
    ASSERT_EQ(px.size(), 24u);
    EXPECT_EQ(px[4 * 5 + 0], 200);  // last pixel, red
    EXPECT_EQ(px[4 * 5 + 1], 55);

    // The transfer itself succeeds, so the status is 200; the failure comes from the decoding and
    // is told apart from network and status errors.
    const lk::PictureResponse text = wait(http().get_picture(url("/text")));
    EXPECT_EQ(text.error, HttpError::decode) << text.message;
    EXPECT_EQ(text.status, 200);
    EXPECT_FALSE(text.picture);

    const lk::PictureResponse missing = wait(http().get_picture(url("/missing")));
    EXPECT_EQ(missing.error, HttpError::http_status);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.picture);

    // A picture larger than its place may show is refused from its header.
    const lk::PictureResponse small = wait(http().get_picture(url("/pic.png"), 2));
    EXPECT_EQ(small.error, HttpError::decode);
    EXPECT_EQ(small.message,
              "picture from " + url("/pic.png") + ": 3 x 2 pixels is beyond the limit of 2 x 2 for this use");
    EXPECT_FALSE(small.picture);
}

// A picture counts until it is handed over: through its transfer and then its
// decode on a thread of its own, which no transfer count shows.
TEST_F(Http, APictureIsPendingUntilItIsHandedOver) {
    const auto p = http().get_picture(url("/held"));
    runner_.frames(3);
    EXPECT_EQ(http().pending(), 1u);
    EXPECT_EQ(http().pictures_pending(), 1u);
    server_->release();
    frames_until([&] {
        // Checked before every frame, so the count must drop in the same step in which the answer
        // becomes ready, neither earlier, while it is still being decoded, nor later.
        EXPECT_EQ(http().pictures_pending(), p.ready() ? 0u : 1u);
        return p.ready();
    });
    EXPECT_EQ(p.value().error, HttpError::decode) << "a text is no picture";
    EXPECT_EQ(http().pictures_pending(), 0u);
}

// A component's routine waits for a text and then a picture.
struct Fetcher : lk::Component {
    LK_COMPONENT(Fetcher)
public:
    std::string base;
    std::optional<lk::HttpResponse> text;
    std::optional<lk::PictureResponse> picture;
    std::uint64_t frame_started = 0;
    bool done = false;
    static void describe(lk::Fields<Fetcher>&) {}

protected:
    // The routine starts with the component, not inside add(), which is why the tests can still
    // set base after adding it.
    void start() override { start_routine(fetch()); }
    lk::Routine fetch() {
        auto* http = world()->service<lk::HttpClient>();
        frame_started = world()->frame();
        // The routine is suspended here until the text is handed over, and only then asks for the
        // picture, so the two requests run one after the other.
        text = co_await http->get_text(base + "/held");
        picture = co_await http->get_picture(base + "/pic.png");
        done = true;
    }
};

TEST_F(Http, RoutineAwaitsResponses) {
    Fetcher& f = runner_.world().root().add<Fetcher>();
    // An empty path gives the bare server address, to which the routine adds its own paths.
    f.base = url("");
    runner_.frames(3);
    EXPECT_FALSE(f.done) << "waiting for the held text";
    server_->release();
    frames_until([&] { return f.done; });
    EXPECT_EQ(f.text->body, "held body");
    ASSERT_TRUE(f.picture->ok()) << f.picture->message;
    EXPECT_EQ(f.picture->picture->image->width, 3);
    // The routine began in an early frame and was still waiting after three, so several frames
    // must have passed between its start and its end.
    EXPECT_GT(runner_.world().frame(), f.frame_started + 2);
}

TEST_F(Http, RoutineOfDestroyedComponentIgnoresLateResponse) {
    lk::Node& holder = lk::Node::create("holder", &runner_.world().root());
    Fetcher& f = holder.add<Fetcher>();
    f.base = url("");
    runner_.frames(2);
    // Makes sure the request is really on its way before its owner is destroyed; otherwise the
    // test would prove nothing.
    ASSERT_EQ(http().pending(), 1u);
    holder.destroy();
    // The holder is gone before the gate opens, so the response arrives with no routine left to
    // resume.
    runner_.frames(1);
    server_->release();
    frames_until([&] { return http().pending() == 0; });
    EXPECT_EQ(http().pending(), 0u);
    runner_.frames(3);
    // The destroyed component's routine must have been removed too, not left suspended in the
    // scheduler.
    EXPECT_EQ(runner_.world().scheduler().routine_count(), 0u);
}

TEST_F(Http, CancelAllEndsPendingRequests) {
    const auto a = http().get_text(url("/held"));
    runner_.frames(1);
    http().cancel_all();
    // Cancelling follows the same rule as any other ending: the caller learns of it in the next
    // frame, as a network error whose message says so.
    EXPECT_FALSE(a.ready());
    runner_.frames(1);
    ASSERT_TRUE(a.ready());
    EXPECT_EQ(a.value().error, HttpError::network);
    EXPECT_NE(a.value().message.find("cancelled"), std::string::npos);
    EXPECT_EQ(http().pending(), 0u);
}

TEST_F(Http, DestroyingClientDropsPendingRequests) {
    lk::Async<lk::HttpResponse> a;
    {
        // A client of its own, outside the world, so that it can be destroyed while its request is
        // open. No frame loop drives it, hence the poll() by hand that gets the transfer going.
        lk::CurlHttpClient client;
        a = client.get_text(url("/held"));
        client.poll();
    }
    // The handle outlives the client and can still be asked, but it is never resolved: destruction
    // drops a request silently, whereas cancel_all() reports an error.
    EXPECT_FALSE(a.ready());
}

}  // namespace
