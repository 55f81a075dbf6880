// The hosting page of the browser build, reached through EM_JS.
//
// call() looks the function up on `window` by name and calls it with text
// arguments; a missing function is logged and reported, a throwing one is
// reported with its message; neither stops the game. evaluate() runs the
// script in the page's global scope (refused by a page whose policy forbids
// eval); links open without it. Results reach the game on a later
// frame, through the world's ServiceQueue, as on every backend.
//
// The page calls into the game through two exported C functions:
//   lk_web_page_message(target, method, text)  any page-to-game message
//   lk_web_portal_call(domain)                  `portal_call` with the domain,
//                                               addressed to the scene root
// Both return 0 while no game is running (the page may try again later).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/host_page.h"
#include "platform/services/services.h"

namespace lk {

class World;

class WebHostPage final : public HostPage {
public:
    explicit WebHostPage(World& world);
    ~WebHostPage() override;
    WebHostPage(const WebHostPage&) = delete;
    WebHostPage& operator=(const WebHostPage&) = delete;

    void call(const std::string& function, const std::vector<std::string>& args = {},
              std::function<void(const HostCallResult&)> on_result = nullptr) override;
    void evaluate(const std::string& script, std::function<void(const HostCallResult&)> on_result = nullptr) override;
    // window.open with the link as its argument: nothing is evaluated, so a
    // page whose policy forbids eval still opens links.
    void open_in_new_tab(const std::string& url) override;
    int add_message_handler(std::function<void(const HostMessage&)> handler) override {
        return handlers_.add(std::move(handler));
    }
    void remove_message_handler(int id) override { handlers_.remove(id); }

    // A message from the page; handlers run on the next frame.
    void receive(HostMessage message);
    // The name of the scene's root node, the addressee of portal_call.
    std::string root_name() const;

    // The page being served, for the exported functions (null when none).
    static WebHostPage* current() { return current_; }

private:
    World* world_;
    HandlerList<HostMessage> handlers_;
    static inline WebHostPage* current_ = nullptr;
};

}  // namespace lk
