// What the game core asks of the room layer built on it. Global holds the
// room's components through these interfaces, so core/ never includes room/.
#pragma once

#include "platform/scene/node.h"

// A close-up view and the hotspot that opened it, taken when its puzzle is
// solved: its closing and its reveal act on these, whatever is open by the
// time the delayed calls run.
struct SolvedView {
    int zoom = 0;
    lk::NodeRef hotspot;
};

// The close-up views (Zoom_Touch on the zoom container).
class ZoomViews {
public:
    static constexpr const char* component_type_name = "Zoom_Touch";
    // Closes the open view as solved (the view and hotspot open now).
    virtual void hide_show_fun() = 0;
    // The view open now and the hotspot that opened it.
    virtual SolvedView open_view() const = 0;
    // Closes `solved` as solved: the room comes back only if it is still the
    // open view; the hotspot's opening and reveal always follow.
    virtual void close_solved(const SolvedView& solved) = 0;

protected:
    ~ZoomViews() = default;
};

// The goal whose completion ends the game: the final hotspot (its view
// solved) or the final drop target (all its slots filled). A game resumed
// with it done goes to the completion screen.
class FinalGoal {
public:
    virtual bool final_goal_done() const = 0;

protected:
    ~FinalGoal() = default;
};

// A piece of the room whose finished state shows in other nodes (a drop
// target's reveal). A resumed game has every piece re-apply it at once,
// wherever the piece sits: one inside a view that is not opened again (or
// has closed for good) would otherwise never start to show it.
class ResumedReveal {
public:
    virtual void restore_reveal() = 0;

protected:
    ~ResumedReveal() = default;
};

// A gesture of the room that whatever opens over the room ends (an
// inventory item being dragged); see cover_room (core/room_cover.h).
class RoomGesture {
public:
    virtual void room_covered() = 0;

protected:
    ~RoomGesture() = default;
};

// The inventory column (box_add).
class InventoryBar {
public:
    static constexpr const char* component_type_name = "box_add";
    // Unit distance between two slot boxes of the column.
    static constexpr float kSlotPitch = 1.21f;
    // Takes an item's slot box out of the column and closes the gap; its
    // entry has already left inv_arr.
    virtual void i_remove(lk::Node& remove_box) = 0;
    // Slides every box to the place its index in inv_arr gives (after an
    // entry that had no box yet has left the list).
    virtual void arrange() = 0;

protected:
    ~InventoryBar() = default;
};
