// Object_Collect: a collectible object "obj" + N. It removes itself on every
// start once collected, can drop in with an appear effect the first time it
// shows, and on a tap flies into the inventory bar (one flight at a time).
#pragma once

#include <string>

#include "platform/input/input.h"
#include "platform/scene/component.h"

class Global;

enum class effectz { None = 0, Thunder1 = 1, BlueStar = 2, Ground = 3, Blast = 4 };

class Object_Collect : public lk::Component, public lk::PointerHandler {
    LK_COMPONENT(Object_Collect)
public:
    effectz appear_effect = effectz::None;
    std::string iobj_remove;
    std::string iobj_conditions;
    lk::Vec3 target{};

    static inline ::Global* Global = nullptr;
    static void reset_class_state();

    void obj_showing_fun1();
    void obj_showing_fun2();

    // The number after "obj"; -1 when the name carries none.
    int object_number() const;

    void on_pointer_down() override;

    static void describe(lk::Fields<Object_Collect>& f);
    void check_scene(lk::SceneFindings& findings) const override;

protected:
    void awake() override;
    void start() override;

private:
    // Logs and destroys an object already collected; true when it did.
    bool remove_if_collected();
    void play_appear(lk::Node* effect_template, const char* method, double delay);
    void reappear();
};
