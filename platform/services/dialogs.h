// Native dialogs: alerts of one to three buttons, date and time pickers.
// Answers arrive on a later frame as calls of the given actions. A backend
// may draw them itself (an engine modal panel) or use the system's dialogs.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lk {

struct DateTime {
    int year = 2000;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// "MM/DD/YYYY HH:MM:SS", zero-padded: the default date-and-time text.
std::string date_time_text(const DateTime& t);

// Buttons in the order of the three-button alert: accept, neutral, decline
// (two buttons: yes, no; one: the button). An empty label is allowed.
struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // `on_answer` gets the index of the pressed button in `alert.buttons`.
    virtual void show_alert(Alert alert, std::function<void(int button)> on_answer) = 0;
    // `on_change` on every change, `on_close` once when the picker closes;
    // both get the chosen date and time.
    virtual void show_date_picker(DateTime initial, std::function<void(const DateTime&)> on_change,
                                  std::function<void(const DateTime&)> on_close) = 0;
    // Starts at the current time of the device.
    virtual void show_time_picker(std::function<void(const DateTime&)> on_change,
                                  std::function<void(const DateTime&)> on_close) = 0;

    void one_button(std::string title, std::string message, std::string button, std::function<void()> on_button) {
        show_alert({std::move(title), std::move(message), {std::move(button)}}, [f = std::move(on_button)](int) {
            if (f) f();
        });
    }
    void two_button(std::string title, std::string message, std::string yes, std::string no,
                    std::function<void()> on_yes, std::function<void()> on_no) {
        show_alert({std::move(title), std::move(message), {std::move(yes), std::move(no)}},
                   [y = std::move(on_yes), n = std::move(on_no)](int b) { run(b == 0 ? y : n); });
    }
    void three_button(std::string title, std::string message, std::string accept, std::string neutral,
                      std::string decline, std::function<void()> on_accept, std::function<void()> on_neutral,
                      std::function<void()> on_decline) {
        show_alert({std::move(title), std::move(message), {std::move(accept), std::move(neutral), std::move(decline)}},
                   [a = std::move(on_accept), n = std::move(on_neutral), d = std::move(on_decline)](int b) {
                       run(b == 0 ? a : b == 1 ? n : d);
                   });
    }

private:
    static void run(const std::function<void()>& f) {
        if (f) f();
    }
};

}  // namespace lk
