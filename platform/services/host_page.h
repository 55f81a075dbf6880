// The web page that hosts the browser build: functions the page offers
// (called by name), evaluation of script in the page, and messages from the
// page to the game. Results and messages arrive on a later frame through the
// world's ServiceQueue.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lk {

struct HostCallResult {
    bool found = false;  // the page has a function of that name
    bool ok = false;     // it ran without throwing
    std::string value;   // its result as text ("" for none)
    std::string error;
};

// A call from the page into the game: the method `method` of the components
// on the node named `target`, with one text argument (`portal_call` with the
// page's domain).
struct HostMessage {
    std::string target;
    std::string method;
    std::string text;
};

class HostPage {
public:
    virtual ~HostPage() = default;

    // Calls window[function](args...) with text arguments. A missing function
    // is logged as a warning and reported with found == false.
    virtual void call(const std::string& function, const std::vector<std::string>& args = {},
                      std::function<void(const HostCallResult&)> on_result = nullptr) = 0;
    virtual void evaluate(const std::string& script,
                          std::function<void(const HostCallResult&)> on_result = nullptr) = 0;

    // Page-to-game messages; returns an id for remove_message_handler.
    virtual int add_message_handler(std::function<void(const HostMessage&)> handler) = 0;
    virtual void remove_message_handler(int id) = 0;

    // Opens `url` in a new tab. Here the link travels as an escaped string
    // literal in a script; a page that can call window.open with the link
    // itself does that instead, so that a policy refusing scripts made of
    // strings does not stop links.
    virtual void open_in_new_tab(const std::string& url);
};

// `text` as a double-quoted JavaScript string literal that evaluates back to
// `text`, safe inside an inline <script> element: quotes, backslashes, line
// terminators (including U+2028 and U+2029), control characters and '<' and
// '>' are escaped, and bytes that are not UTF-8 become U+FFFD.
std::string js_string_literal(const std::string& text);

// The script open_in_new_tab evaluates.
std::string new_tab_script(const std::string& url);

}  // namespace lk
