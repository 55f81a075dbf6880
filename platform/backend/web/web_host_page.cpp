/*
 * Carries calls both ways between the game and the hosting page. Outgoing calls and scripts run in
 * the page at once through one JavaScript bridge, whose reply is a one-letter tag and a text; that
 * reply is decoded, logged on failure and posted to the world's service queue for the caller's
 * callback. Incoming messages enter through the exported C functions, which find the live page
 * object through a static pointer and queue the message the same way.
 */
#include "platform/backend/web/web_host_page.h"

#include <cstdlib>
#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

// Calls the page's function `name_c` with the JSON list `text_c` of
// arguments or, with no name, evaluates the script `text_c`. Answers "m" (no
// such function), "e<message>" (it threw) or "o<value>", in memory the
// caller frees.
// clang-format off
EM_JS(char*, lk_page_run, (const char* name_c, const char* text_c), {
    var f = name_c ? window[UTF8ToString(name_c)] : null;
    var out;
    if (name_c && typeof f !== "function") {
        out = "m";
    } else {
        try {
            var text = UTF8ToString(text_c);
            // The indirect form of eval runs the script in the global scope; a direct call would
            // see this function's own locals.
            var v = name_c ? f.apply(window, JSON.parse(text)) : (0, eval)(text);
            // A function that returns nothing answers a bare "o", which reads back as success with
            // an empty value.
            out = "o" + (v === undefined || v === null ? "" : String(v));
        } catch (e) {
            // JavaScript can throw a value that is not an Error; one without a message is turned
            // into text itself.
            out = "e" + String(e && e.message ? e.message : e);
        }
    }
    var n = lengthBytesUTF8(out) + 1;
    var p = _malloc(n);
    stringToUTF8(out, p, n);
    return p;
});
// clang-format on

// clang-format off
EM_JS(void, lk_page_open, (const char* url_c), {
    try {
        window.open(UTF8ToString(url_c), "_blank");
    } catch (e) {
        console.warn("link not opened: " + e);
    }
});
// clang-format on

HostCallResult take_result(char* raw) {
    HostCallResult r;
    // A null reply counts as a failure with no message. The text is copied before the buffer is
    // freed.
    const std::string s = raw ? raw : "e";
    std::free(raw);
    const char kind = s.empty() ? 'e' : s[0];
    // "o42" gives found, ok and the value "42"; "m" gives neither flag and leaves both texts
    // empty, so call() writes the error itself.
    r.found = kind != 'm';
    r.ok = kind == 'o';
    if (kind == 'o') r.value = s.substr(1);
    else if (kind == 'e') r.error = s.substr(1);
    return r;
}

}  // namespace

WebHostPage::WebHostPage(World& world) : world_(&world) { current_ = this; }

WebHostPage::~WebHostPage() {
    // If a newer page has taken the pointer, destroying this one leaves it alone.
    if (current_ == this) current_ = nullptr;
}

void WebHostPage::call(const std::string& function, const std::vector<std::string>& args,
                       std::function<void(const HostCallResult&)> on_result) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const std::string& a : args) list.push_back(a);
    // Texts that are not UTF-8 reach the page with U+FFFD in their place.
    const std::string args_json = list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    HostCallResult r = take_result(lk_page_run(function.c_str(), args_json.c_str()));
    if (!r.found) {
        log_warning("page function '" + function + "' is missing");
        r.error = "no function '" + function + "' in the page";
    } else if (!r.ok) {
        log_warning("page function '" + function + "' failed: " + r.error);
    }
    // The result is moved into the task, so the logging above has to come first.
    if (on_result) service_queue(*world_).post([cb = std::move(on_result), r = std::move(r)] { cb(r); });
}

void WebHostPage::evaluate(const std::string& script, std::function<void(const HostCallResult&)> on_result) {
    HostCallResult r = take_result(lk_page_run(nullptr, script.c_str()));
    // No name was looked up, so a failed script is reported by ok and error alone.
    r.found = true;
    if (!r.ok) log_warning("page script failed: " + r.error);
    if (on_result) service_queue(*world_).post([cb = std::move(on_result), r = std::move(r)] { cb(r); });
}

void WebHostPage::open_in_new_tab(const std::string& url) { lk_page_open(url.c_str()); }

void WebHostPage::receive(HostMessage message) {
    service_queue(*world_).post([this, m = std::move(message)] { handlers_.call(m); });
}

std::string WebHostPage::root_name() const { return world_->root().name(); }

}  // namespace lk

extern "C" {

// 1 means the message was queued, not that a handler took it.
EMSCRIPTEN_KEEPALIVE int lk_web_page_message(const char* target, const char* method, const char* text) {
    lk::WebHostPage* page = lk::WebHostPage::current();
    if (!page) return 0;
    page->receive({target ? target : "", method ? method : "", text ? text : ""});
    return 1;
}

EMSCRIPTEN_KEEPALIVE int lk_web_portal_call(const char* domain) {
    lk::WebHostPage* page = lk::WebHostPage::current();
    if (!page) return 0;
    page->receive({page->root_name(), "portal_call", domain ? domain : ""});
    return 1;
}

}  // extern "C"
