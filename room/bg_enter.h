// Bg_Enter: one per room background "Bg" + n. Each time the background is
// shown it points the inventory bar's two arrows at its neighbours, marks
// the game as in progress and saves; the first time it also marks the clues
// the background shows as seen.
#pragma once

#include <string>

#include "platform/scene/component.h"

class Global;

class Bg_Enter : public lk::Component {
    LK_COMPONENT(Bg_Enter)
public:
    int left_bg_num = 0;
    int right_bg_num = 0;
    int left_bg_rot = 180;
    int right_bg_rot = 0;
    std::string seen_true;

    static inline lk::NodeRef left_arw;
    static inline lk::NodeRef right_arw;
    static inline ::Global* Global = nullptr;

    static void reset_class_state();
    static void describe(lk::Fields<Bg_Enter>& f);

    void check_scene(lk::SceneFindings& findings) const override;

protected:
    void on_enable() override;
    void start() override;
    void update(float dt) override;

private:
    static void point_arrow(lk::Node* arrow, int target, int rotation);
    static inline bool capture_missing_logged_ = false;
};
