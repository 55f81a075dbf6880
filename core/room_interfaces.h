// What the game core asks of the room layer built on it. Global holds the
// room's components through these interfaces, so core/ never includes room/.
#pragma once

namespace lk {
class Node;
}

// The close-up views (Zoom_Touch on the zoom container).
class ZoomViews {
public:
    static constexpr const char* component_type_name = "Zoom_Touch";
    virtual void hide_show_fun() = 0;

protected:
    ~ZoomViews() = default;
};

// The inventory column (box_add).
class InventoryBar {
public:
    static constexpr const char* component_type_name = "box_add";
    // Unit distance between two slot boxes of the column.
    static constexpr float kSlotPitch = 1.21f;
    // Takes an item's slot box out of the column and closes the gap.
    virtual void i_remove(lk::Node& remove_box) = 0;

protected:
    ~InventoryBar() = default;
};
