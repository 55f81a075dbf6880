#include "room/property.h"

#include "platform/draw/sprite.h"

void Property::describe(lk::Fields<Property>& f) {
    f.field("val", &Property::val);
    f.field("pro", &Property::pro);
    f.field("pos", &Property::pos);
    f.field("row", &Property::row);
    f.field("col", &Property::col);
    f.field("have_box", &Property::have_box);
    f.field("scale", &Property::scale);
    f.field("position", &Property::position);
    f.field("rotation", &Property::rotation);
    f.field("sort_order", &Property::sort_order);
    f.field("id", &Property::id);
    f.field("clip_mc", &Property::clip_mc);
}

void Property::start() {
    scale = node().local_scale();
    position = node().local_position();
    rotation = node().local_rotation();
    if (auto* sprite = node().get<lk::Sprite>()) sort_order = sprite->sorting_order();
}
