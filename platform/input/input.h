// Pointer input on 2D box colliders, per-frame pointer queries, point hit
// tests, trigger contacts and the back key.
//
// Mouse and touch are one pointer. Backends push raw events at any time;
// once a frame (SystemPhase::input) they are dispatched in arrival order:
//   - a press goes to the topmost collider under the pointer (render order:
//     sorting order, then smaller world z, then later in tree order);
//   - every later frame while held, including frames without movement, that
//     collider gets a drag; the release goes to it too, wherever it happens,
//     and counts as a button release only over the same collider;
//   - enter / exit follow the topmost collider under the pointer;
//   - then trigger contacts are updated, so a collider moved by a drag
//     counts in the same frame (moves made later in the frame, by updates
//     or tweens, count at the next frame's input phase).
// Events go to every live component on the collider's node that implements
// PointerHandler (TriggerHandler for contacts), in component order. Trigger
// colliders take pointer events like any other. A collider that is
// disabled, deactivated or destroyed while pressed or hovered is forgotten
// at once and never called for that press or hover again.
//
// Per-frame press tests of components ask pointer_went_down_for(*this): a
// press that went down before the component became active (the release of
// the same tap opened it, in the same frame) never reaches it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/draw/drawn_order.h"
#include "platform/input/collider.h"
#include "platform/scene/fields.h"

namespace lk {

class CameraService;
class Node;
class World;

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void on_pointer_down() {}
    virtual void on_pointer_up() {}
    // After on_pointer_up, when the release is over the collider that took the press.
    virtual void on_pointer_up_as_button() {}
    virtual void on_pointer_drag() {}
    virtual void on_pointer_enter() {}
    virtual void on_pointer_exit() {}
};

class Input {
public:
    // `world` stamps presses with its activation clock; without one every
    // press counts for every component.
    explicit Input(std::shared_ptr<CameraService> cameras, const World* world = nullptr);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // --- Backends: raw events, screen pixels (origin top-left, y down).
    void push_pointer_down(Vec2 screen);
    void push_pointer_up(Vec2 screen);
    void push_pointer_move(Vec2 screen);
    // The pointer left the window (or a finger lifted on a touch screen):
    // nothing is hovered until the next event.
    void push_pointer_leave();
    void push_back_key();
    void set_screen_size(float width, float height);

    // What the backends pushed, in order, for a record of the run: the point
    // in screen pixels.
    enum class Pushed { down, up, move, leave, back };
    void set_push_observer(std::function<void(Pushed, Vec2)> observer) { push_observer_ = std::move(observer); }

    // A screen-space control (ScreenUi) may claim a press before any
    // collider: the claimed press, its drags and its release then reach no
    // collider and no per-frame press test. The pointer still counts as held.
    void set_press_claimer(std::function<bool(Vec2 screen)> claimer) { press_claimer_ = std::move(claimer); }
    bool pointer_claimed() const { return claimed_; }

    // The input phase of a frame.
    void run_frame();

    // --- Queries, valid for the whole frame after the input phase.
    bool pointer_went_down_this_frame() const { return went_down_; }
    // The pointer went down this frame, after `c` became active.
    bool pointer_went_down_for(const Component& c) const { return went_down_ && c.live_since() <= press_clock_; }
    bool pointer_went_up_this_frame() const { return went_up_; }
    bool pointer_held() const { return held_; }
    bool back_key_went_down_this_frame() const { return back_went_down_; }
    Vec2 pointer_screen_position() const { return screen_pos_; }
    Vec2 pointer_world_position() const;
    Vec2 screen_to_world(Vec2 screen) const;
    Vec2 world_to_screen(Vec2 world) const;
    CameraService& cameras() const { return *cameras_; }

    // Topmost live collider containing the world point, or null.
    BoxCollider2D* hit_test(Vec2 world) const;
    BoxCollider2D* hit_test_screen(Vec2 screen) const { return hit_test(screen_to_world(screen)); }
    // Every live collider containing the point, topmost first.
    void hit_test_all(Vec2 world, std::vector<BoxCollider2D*>& out) const;

    BoxCollider2D* pressed_collider() const { return pressed_.get(); }
    // The press in progress ends without a button release (a scroll view
    // took it over as a drag); the collider still hears its release.
    void cancel_button_release() { press_is_click_ = false; }
    BoxCollider2D* hovered_collider() const { return hovered_.get(); }
    const std::vector<BoxCollider2D*>& colliders() const { return colliders_; }
    std::size_t contact_count() const { return contacts_.size(); }

    // Colliders report here while live (BoxCollider2D::on_enable / on_disable).
    void add_collider(BoxCollider2D& c);
    void remove_collider(BoxCollider2D& c);

private:
    struct RawEvent {
        enum class Kind { down, up, move, leave, back } kind;  // in Pushed's order
        Vec2 screen;
    };
    // Colliders in contact; `first` is the one whose handlers hear first.
    struct Contact {
        BoxCollider2D* first;
        BoxCollider2D* second;
    };
    // Holds both sides alive until the callbacks have run.
    struct HeldContact {
        std::shared_ptr<Node> first_node, second_node;
        std::shared_ptr<Component> first, second;
    };

    void push(RawEvent::Kind kind, Vec2 screen);
    void handle(const RawEvent& e);
    void update_hover();
    bool above(const BoxCollider2D& a, const BoxCollider2D& b) const;
    void send(BoxCollider2D& c, void (PointerHandler::*fn)());
    void send_trigger(Component& self, Component& other, bool enter);
    void send_contact(const HeldContact& h, bool enter);
    static HeldContact hold(const Contact& c);
    void update_contacts();
    Affine2 box_matrix(const BoxCollider2D& c) const { return c.box_in(c.node().world_matrix()); }
    WorldBox box_of(const BoxCollider2D& c) const { return WorldBox::from(box_matrix(c)); }

    std::shared_ptr<CameraService> cameras_;
    const World* world_;
    std::uint64_t press_clock_ = 0;  // the world's activation clock at the last press
    std::vector<RawEvent> queue_;
    std::vector<RawEvent> processing_;
    Vec2 screen_pos_{0, 0};
    bool has_pointer_ = false;
    bool held_ = false;
    bool went_down_ = false;
    bool went_up_ = false;
    bool back_went_down_ = false;
    bool claimed_ = false;
    std::function<bool(Vec2)> press_claimer_;
    std::function<void(Pushed, Vec2)> push_observer_;
    bool press_is_click_ = true;
    ComponentRef<BoxCollider2D> pressed_;
    ComponentRef<BoxCollider2D> hovered_;

    // Live colliders only: each removes itself (and its contacts) in on_disable,
    // so the raw pointers here and in contacts_ never outlive their colliders.
    std::vector<BoxCollider2D*> colliders_;
    std::vector<Contact> contacts_;
    std::vector<HeldContact> ended_;  // contacts cut by a collider leaving
    std::vector<WorldBox> boxes_;
    std::vector<unsigned char> listens_;
    std::vector<Contact> found_;
};

// The world's input service, or null when the engine is not installed.
Input* input_service(World& world);

// Sets up the camera and input services and the input phase system.
void install_input(World& world);

}  // namespace lk
