// Native dialogs drawn by the engine: a modal panel over the scene, answered
// by pointer, for backends whose system dialogs would block the frame loop.
//
// A dialog is a node tree under the scene root: a dimmed backdrop whose
// collider takes every press outside the panel, the panel, a title and a
// message, and its buttons. It is laid out in reference pixels (720 to the
// view's height) around the camera's centre when it opens, in the look of the
// scene's DialogStyle when it has one. A button with an empty label is not
// shown (its index keeps its meaning). Pickers show a
// row of "-" and "+" buttons per field and an OK button. Answers arrive on a
// later frame through the world's ServiceQueue, like every service's. A
// scene load that replaces the tree drops the open dialogs unanswered.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/services/dialogs.h"

namespace lk {

class DialogStyle;
class World;

class DialogPanel : public Dialogs {
public:
    // Above anything a scene draws.
    static constexpr int kSortingOrder = 30000;

    explicit DialogPanel(World& world);

    void show_alert(Alert alert, std::function<void(int button)> on_answer) override;
    void show_date_picker(DateTime initial, std::function<void(const DateTime&)> on_change,
                          std::function<void(const DateTime&)> on_close) override;
    void show_time_picker(std::function<void(const DateTime&)> on_change,
                          std::function<void(const DateTime&)> on_close) override;

    // Where a time picker starts; the device's local time by default.
    void set_clock(std::function<DateTime()> now) { now_ = std::move(now); }

    // Open dialogs whose nodes still stand, and the newest one's node.
    std::size_t open_count() const;
    Node* newest() const;
    // The value a picker shows now (the newest open picker).
    const DateTime* picked() const;
    // The newest open dialog's texts, or null when it is a picker or none is open.
    const Alert* newest_alert() const;

    // Button presses, as a tap on them would: by index in the alert's list
    // (OK for pickers is 0). False when no dialog is open or no such button.
    bool press(int button);
    // A picker field ("year", "month", "day", "hour", "minute") one step up or down.
    bool step(const std::string& field, int delta);

private:
    struct Open {
        NodeRef root;
        bool picker = false;
        Alert alert;
        DateTime value;
        std::function<void(int)> on_answer;
        std::function<void(const DateTime&)> on_change;
        std::function<void(const DateTime&)> on_close;
        std::vector<std::pair<std::string, NodeRef>> value_labels;
    };

    const DialogStyle* style() const;
    // A button's width in a row that leaves it `room`.
    float button_width(float room) const;
    Node& build_frame(const std::string& title, const std::string& message, float panel_height);
    void add_button(Node& parent, const std::string& name, const std::string& label, float x, float y, float w, float h,
                    std::function<void()> on_press);
    void add_field_row(Open& open, Node& parent, const std::string& field, float y);
    // A picker panel with a -/+ row per field and an OK button.
    void open_picker(const std::string& title, const std::vector<std::string>& fields, DateTime value,
                     std::function<void(const DateTime&)> on_change, std::function<void(const DateTime&)> on_close);
    void refresh_labels(Open& open);
    void answer(Node* root, int button);
    void change(Node* root, const std::string& field, int delta);
    Open* find(Node* root);
    void prune();

    World& world_;
    std::vector<Open> open_;
    std::function<DateTime()> now_;
};

}  // namespace lk
