/*
 * Handles a collectible from its first showing to its place in the inventory. On start it destroys
 * itself if obj_arr says it was taken; otherwise it may hide, play an appear effect once and
 * return through an invoked method that runs the drop-in animation. A tap closes input, records
 * the item in obj_arr and inv_arr, saves, sends the shared flying picture towards the bar and
 * hands over to box_add. The number in the node's name links all of this: it indexes the flag
 * arrays and the flying node's pictures, and is the entry added to the inventory.
 */
#include "room/object_collect.h"

#include <cstdlib>

#include "core/class_state.h"
#include "core/global.h"
#include "core/list_rules.h"
#include "platform/base/log.h"
#include "platform/draw/draw_tweens.h"
#include "platform/draw/sprite.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "room/box_add.h"

namespace {
const ProgramStartReset object_collect_reset(&Object_Collect::reset_class_state);

int number_after(const std::string& name, std::size_t prefix) {
    if (name.size() <= prefix) return -1;
    const char* begin = name.c_str() + prefix;
    char* end = nullptr;
    const long v = std::strtol(begin, &end, 10);
    // The whole rest of the name must be one number in range: "obj7" gives 7, while "obj7b" and a
    // bare "obj" give -1. Callers test for -1 before using the result as an index.
    if (end == begin || *end != '\0' || !valid_flag_index(v)) return -1;
    return static_cast<int>(v);
}
}  // namespace

void Object_Collect::reset_class_state() { Global = nullptr; }

void Object_Collect::describe(lk::Fields<Object_Collect>& f) {
    f.enum_field("appear_effect", &Object_Collect::appear_effect,
                 {{"None", effectz::None},
                  {"Thunder1", effectz::Thunder1},
                  {"BlueStar", effectz::BlueStar},
                  {"Ground", effectz::Ground},
                  {"Blast", effectz::Blast}},
                 "effect when the object first shows (played once per game)");
    f.field("iobj_remove", &Object_Collect::iobj_remove,
            {"removal list: the items that leave the bar once iobj_conditions hold after the collection",
             lk::Need::optional, removal_list_problem});
    f.field("iobj_conditions", &Object_Collect::iobj_conditions,
            {"condition list for iobj_remove", lk::Need::optional, condition_list_problem});
    // play_appear gets this name and the next as strings and passes them to invoke, so they must
    // stay in step with the calls in start.
    f.method("obj_showing_fun1", &Object_Collect::obj_showing_fun1, "the object's reappearance animation");
    f.method("obj_showing_fun2", &Object_Collect::obj_showing_fun2, "the object's reappearance animation (the same)");
}

// Skips three characters without looking at them, which is why check_scene and on_pointer_down
// also search the name for "obj".
int Object_Collect::object_number() const { return number_after(node().name(), 3); }

void Object_Collect::check_scene(lk::SceneFindings& findings) const {
    lk::Component::check_scene(findings);
    const std::string& name = node().name();
    if (name.find("obj") == std::string::npos || object_number() < 0)
        findings.warning("", "object name '" + name +
                                 "' gives no object number: the game reads \"obj\" and then the number (0-104), as "
                                 "\"obj7\" is object and item 7, so this object is never collected");
}

// On true the node has been destroyed and the caller should stop, as start does. A node without a
// valid number is kept and gives false.
bool Object_Collect::remove_if_collected() {
    const int n = object_number();
    lk::log_info("obj_start..." + std::to_string(n));
    if (n < 0) {
        lk::log_warning("Object_Collect: '" + node().name() + "' is not \"obj\" + a number from 0 to 104");
        return false;
    }
    if (!::Global::obj_arr[n]) return false;
    node().destroy();
    return true;
}

void Object_Collect::awake() { remove_if_collected(); }

void Object_Collect::start() {
    Global = find_global(node());
    if (remove_if_collected()) return;
    const int n = object_number();
    // The number is tested first because -1 must not reach the array. A set flag means the effect
    // was already played, and the object simply stays visible.
    if (n < 0 || ::Global::obj_eff_arr1[n]) return;
    switch (appear_effect) {
        case effectz::Thunder1:
            play_appear(Global ? Global->obj_coll_eff.get() : nullptr, "obj_showing_fun1", 2.6);
            break;
        case effectz::BlueStar:
            play_appear(Global ? Global->BlueStar_eff.get() : nullptr, "obj_showing_fun2", 0);
            break;
        default:  // None, Ground and Blast show the object as it is.
            break;
    }
}

void Object_Collect::play_appear(lk::Node* effect_template, const char* method, double delay) {
    const int n = object_number();
    const lk::Vec3 at = node().position();
    // The object stays hidden while the effect plays; the method invoked at the end reaches
    // reappear, which activates it again.
    node().set_active(false);
    if (!Global) return;
    if (effect_template) {
        lk::Node* canvas = Global->Canvas.get() ? Global->Canvas.get() : &Global->node();
        lk::Node& copy = effect_template->clone(canvas);
        copy.set_position(at);
        // Templates are kept inactive in the scene so that they never show.
        copy.set_active(true);
    } else {
        lk::log_warning("Object_Collect: Global has no appear effect template");
    }
    lk::log_info("obj_enab");
    ::Global::obj_eff_arr1[n] = true;
    // Saved after the flag is set, so a resumed game shows the object without repeating the
    // effect.
    Global->SaveGame();
    invoke(method, delay);
}

void Object_Collect::obj_showing_fun1() { reappear(); }
void Object_Collect::obj_showing_fun2() { reappear(); }

void Object_Collect::reappear() {
    lk::Node& self = node();
    self.set_active(true);
    const lk::Vec3 p = self.local_position();
    // Position and scale are read before being overwritten, since they are the end values of the
    // tweens.
    const lk::Vec3 s = self.local_scale();
    self.set_local_scale({0, 0, 0});
    lk::Sequence seq = lk::make_sequence(*world());
    seq.append(lk::tween_local_scale(self, {0.3f * s.x, 0.3f * s.y, s.z}, 0));
    seq.append(lk::tween_local_scale(self, s, 0.7f));
    if (auto* sprite = self.get<lk::Sprite>()) {
        sprite->set_opacity(0.4f);
        lk::tween_opacity(*sprite, 1, 0.4f);
    }
    self.set_local_position({p.x, p.y + 0.5f, p.z});
    lk::tween_local_y(self, p.y, 0.4f);
}

void Object_Collect::on_pointer_down() {
    if (!Global) Global = find_global(node());
    if (!Global || ::Global::menu_open) return;
    const bool named_obj = node().name().find("obj") != std::string::npos;
    // tween_val stays non-zero while an earlier item is on its way, and mouse_enabled is closed
    // during it, so a second tap cannot start another flight with the one shared flying node.
    if (!named_obj || ::Global::tween_val != 0 || !::Global::mouse_enabled) return;
    const int n = object_number();
    if (n < 0) {
        lk::log_warning("Object_Collect: '" + node().name() + "' carries no object number");
        return;
    }
    ::Global::mouse_enabled = false;
    ::Global::tween_val = n;
    Global->obj_col_eff_fun(node());
    ::Global::obj_arr[n] = true;
    // Runs after obj_arr marks this object as taken but before its number joins inv_arr, so the
    // conditions are evaluated with the new item not yet in the inventory list.
    if (!iobj_remove.empty()) Global->iobj_remove_conditions(iobj_conditions, iobj_remove);
    node().destroy();

    auto* input = world()->service<lk::Input>();
    const lk::Vec2 p = input ? input->pointer_world_position() : node().position().xy();
    target = {p.x, p.y, 0};
    lk::Node* flying = Global->tween_mc.get();
    if (flying) {
        flying->set_position(target);
        if (lk::Node* eff = flying->find_child("effect")) eff->set_active(true);
    }
    lk::log_info(std::string("objjj...") + lk::bool_text(named_obj) + std::to_string(n) +
                 lk::bool_text(::Global::mouse_enabled));
    if (flying) {
        // Pictures are found by position, so child n of tween_mc has to be the picture of item n.
        if (lk::Node* pic = flying->child(static_cast<std::size_t>(n))) pic->set_active(true);
        else lk::log_warning("Object_Collect: tween_mc has no picture for item " + std::to_string(n));
        lk::tween_local_position(*flying, ::Global::ibox_pos, 0.7f);
    } else {
        lk::log_warning("Object_Collect: Global has no tween_mc");
    }
    lk::log_info("obj_click" + std::to_string(n));
    ::Global::inv_arr.push_back(n);
    ::Global::obj_arr[n] = true;
    Global->Play_Sound("objtake_snd");
    // By now the object is marked taken and its item is listed, so the save cannot hold one
    // without the other.
    Global->SaveGame();
    // The entry is already in inv_arr when the bar is told, which leaves the list one longer than
    // the column until the box is made; inventory_fault allows for that while tween_val is
    // non-zero.
    if (auto* bar = dynamic_cast<::box_add*>(Global->box_add.get())) {
        bar->add_btn1();
    } else {
        // Without a bar nothing would ever end the collection.
        lk::log_warning("Object_Collect: Global has no box_add; input opened again at once");
        ::Global::tween_val = 0;
        ::Global::mouse_enabled = true;
    }
}
