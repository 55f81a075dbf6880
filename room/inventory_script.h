// Inventory_Script: an item picture inside a slot box, named by its item
// number. A press opens the item's inner view or starts a drag; the drag
// follows the pointer; contacts with targets tagged "Finish" are tracked
// (the one entered last counts); the release returns the item to its slot,
// removes it, or parks it out of sight. Something opening over the room mid-
// drag (cover_room), or the item hidden mid-drag, puts it back in its slot
// as a release outside every target would. Completing the final target runs
// the game-complete sequence.
#pragma once

#include "core/room_interfaces.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"
#include "room/hit_script.h"

class Global;

class Inventory_Script : public lk::Component,
                         public lk::PointerHandler,
                         public lk::TriggerHandler,
                         public RoomGesture {
    LK_COMPONENT(Inventory_Script)
public:
    int drag_val = 0;
    bool dragging = false;
    lk::Vec3 offset{};
    bool hitted = false;
    lk::NodeRef hit_node;
    lk::NodeRef board;
    bool hit = false;
    bool hit_complete = false;
    bool repeat_hit = false;

    static inline ::Global* Global = nullptr;
    static inline lk::ComponentRef<::HitScript> HitScript;
    static inline float char_scale = 0;
    static inline bool game_end = false;
    static void reset_class_state();

    static constexpr lk::Vec3 kParked{5000, 5000, 1000};

    void repeat_inv_fun();
    void game_complete_fun();
    void congrts_page();

    void on_pointer_down() override;
    void on_pointer_drag() override;
    void on_pointer_up() override;
    void on_trigger_enter(lk::BoxCollider2D& other) override;
    void on_trigger_exit(lk::BoxCollider2D& other) override;
    // The drag in progress ends: the item goes back to its slot.
    void room_covered() override;

    // Switches the item's collider by the visible window of the bar; returns
    // whether it may take the pointer.
    bool update_collider();

    static void describe(lk::Fields<Inventory_Script>& f);

protected:
    void start() override;
    void update(float dt) override;
    void on_disable() override;

private:
    bool open_inner_view();
    lk::Vec3 pointer_world() const;
    void finish_accepted_drop();
    // The press in progress was taken as a drag (the window only refuses new presses).
    bool drag_accepted_ = false;
    // The press in progress was ended by something over the room: its drags
    // and its release do nothing.
    bool covered_ = false;
};
