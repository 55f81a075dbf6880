/*
 * Draws sliders that are called anew each frame and lets them take presses ahead of the colliders.
 * A control is known only by its position in the frame's call order, so the calls must keep that
 * order while one is dragged. Presses are tested against the rectangles of the last finished
 * frame; end_of_frame swaps those lists and hands the quads to the overlay.
 */
#include "platform/input/screen_ui.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/draw/screen_overlay.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"

namespace lk {

namespace {
constexpr float kThumbWidth = 10;
const Color kTrackColor{0.1f, 0.1f, 0.12f, 0.7f};
const Color kThumbColor{0.92f, 0.92f, 0.95f, 1.0f};
const Color kActiveThumbColor{1.0f, 0.85f, 0.35f, 1.0f};

void push_rect(std::vector<DrawItem>& out, float x, float y, float w, float h, Color c) {
    DrawItem item;
    item.corners[0] = {x, y + h};
    item.corners[1] = {x + w, y + h};
    item.corners[2] = {x + w, y};
    item.corners[3] = {x, y};
    item.color = c;
    out.push_back(item);
}
}  // namespace

ScreenUi::ScreenUi(World& world, Input& input) : world_(world), input_(input) {}

float ScreenUi::horizontal_slider(ScreenRect rect, float value, float low, float high) {
    const int index = static_cast<int>(current_.size());
    current_.push_back(rect);
    const float lo = std::min(low, high), hi = std::max(low, high);
    if (!std::isfinite(value)) value = lo;
    // active_ outlasts the release until end_of_frame, so the claim is checked too.
    const bool held = index == active_ && input_.pointer_claimed();
    if (held && rect.width > 0) {
        const float t = std::clamp((input_.pointer_screen_position().x - rect.x) / rect.width, 0.0f, 1.0f);
        // Uses low and high as given, so a reversed range works: low 10, high 0 and t 0.25 give
        // 7.5.
        value = low + t * (high - low);
    }
    value = std::clamp(value, lo, hi);

    push_rect(quads_, rect.x, rect.y, rect.width, rect.height, kTrackColor);
    // Equal ends would divide by zero, so the thumb then rests at the left.
    const float t = hi > lo ? (value - low) / (high - low) : 0.0f;
    const float travel = std::max(0.0f, rect.width - kThumbWidth);
    push_rect(quads_, rect.x + std::clamp(t, 0.0f, 1.0f) * travel, rect.y, std::min(kThumbWidth, rect.width),
              rect.height, held ? kActiveThumbColor : kThumbColor);
    return value;
}

// Called by Input during a press, before this frame's controls have been declared, hence shown_
// rather than current_.
bool ScreenUi::claim_press(Vec2 screen) {
    // The topmost control is the one called last.
    for (int i = static_cast<int>(shown_.size()) - 1; i >= 0; --i) {
        if (shown_[static_cast<std::size_t>(i)].contains(screen)) {
            active_ = i;
            return true;
        }
    }
    return false;
}

void ScreenUi::end_of_frame() {
    if (!input_.pointer_claimed()) active_ = -1;
    shown_.swap(current_);
    current_.clear();
    if (ScreenOverlay* overlay = screen_overlay(world_)) overlay->set_items(quads_);
    quads_.clear();
}

ScreenUi* screen_ui(World& world) { return world.service<ScreenUi>(); }

// Does nothing without an Input service, so install_input must come first; a second call also
// changes nothing.
void install_screen_ui(World& world) {
    Input* input = world.service<Input>();
    if (!input || world.service<ScreenUi>()) return;
    if (!world.service<ScreenOverlay>()) world.set_service(std::make_shared<ScreenOverlay>(&world));
    auto ui = std::make_shared<ScreenUi>(world, *input);
    world.set_service<ScreenUi>(ui);
    ScreenUi* u = ui.get();
    input->set_press_claimer([u](Vec2 screen) { return u->claim_press(screen); });
    world.add_system(SystemPhase::end_of_frame, [u](World&, float) { u->end_of_frame(); });
}

}  // namespace lk
