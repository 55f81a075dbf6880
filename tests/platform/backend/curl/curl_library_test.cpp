// The HTTP library loads on a thread of its own; the program never ends
// while that load runs (exit's clean-up of the TLS stack would meet its
// set-up half way and crash).
#include "platform/backend/curl/curl_library.h"

#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/backend/curl/curl_http.h"
#include "tests/support/temp_path.h"

namespace {

TEST(CurlLibrary, ALoadEndsBeforeTheClientThatStartedIt) {
    {
        lk::CurlHttpClient client;
        client.get_text("http://127.0.0.1:9/feed");  // starts the load; never sent
    }
    const lk::CurlLoad state = lk::load_curl(nullptr, nullptr);
    EXPECT_TRUE(state == lk::CurlLoad::ready || state == lk::CurlLoad::failed) << static_cast<int>(state);
    lk::wait_for_curl_load();  // nothing left to wait for: returns at once
}

// A port on 127.0.0.1 that listens and never answers, for as long as it lives.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
    }
    ~SilentPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Short runs with every feed set end as the program ends them: exit while
// the library is still loading crashed about one run in four. One frame, the
// one that asks for the feeds: a headless run waits for requests in flight
// before each later frame, and with it for the load.
TEST(CurlLibrary, ShortRunsWithFeedsEndCleanly) {
    const SilentPort feeds;
    ASSERT_NE(feeds.port(), 0);
    const auto dir = test_temp_path("lk_curl_exit");
    std::filesystem::create_directories(dir);
    const std::string base = "http://127.0.0.1:" + std::to_string(feeds.port());
    std::ofstream(dir / "feeds.json") << R"({"sheets_service_url": ")" << base << R"(/sheets",
        "own_ads_sheet_id": "a", "more_games_sheet_id": "b", "sheets_api_key": "k",
        "distributor_url": ")" << base << R"(/gd", "completion_games_url": ")"
                                      << base << R"(/c.json"})";
    const std::string command = std::string(LATCHKEY_BINARY) + " play " + LATCHKEY_SOURCE_DIR +
                                "/scenes/demo --headless --frames 1 --data-dir '" + (dir / "data").string() +
                                "' --settings '" + (dir / "feeds.json").string() + "' 2>&1";
    for (int run = 0; run < 20; ++run) {
        FILE* p = ::popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::array<char, 4096> buf{};
        std::string out;
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        const int status = ::pclose(p);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ", status " << status << "\n"
                                                                   << out;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
