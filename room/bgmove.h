// Bgmove: the two navigation arrows of the inventory bar and any shortcut
// node that leads to another room background. A tap hides the shown
// background and shows its target at once.
#pragma once

#include <optional>

#include "platform/base/math.h"
#include "platform/input/input.h"
#include "platform/scene/component.h"

class Global;

class Bgmove : public lk::Component, public lk::PointerHandler {
    LK_COMPONENT(Bgmove)
public:
    // The press gate shared by every Bgmove node: 0 free, 1 press accepted,
    // 2 release accepted and waiting to re-open.
    static inline int bgmove_enable = 0;
    static inline lk::Vec3 temp_bgscale{0, 0, 0};
    static inline ::Global* Global = nullptr;

    static void reset_class_state();

    void clk_enab_fun();

    // The background this node leads to: the arrows follow the shown
    // background, other nodes carry it after the third character of their name.
    std::optional<int> target() const;

    void on_pointer_down() override;
    void on_pointer_up() override;

    static void describe(lk::Fields<Bgmove>& f);
    void check_scene(lk::SceneFindings& findings) const override;

protected:
    void start() override;
    void on_disable() override;

private:
    ::Global* global();
    bool parent_is_lock() const;
    void release_held_gate(const char* why);

    bool press_held_ = false;
};
