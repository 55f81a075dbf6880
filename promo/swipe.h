// swipe: the more-games list that snaps to one centred item. Each frame,
// while the popup is shown, it eases the list (a ScrollView, value 0 to 1
// from the first item to the last) onto the nearest item once the pointer
// is up, by time and ending on it, moves one item on for a short swipe, enlarges the centred item and
// its tab, shows its name in the caption and fades the items further out.
// Only the items shown count: the list never rests past the last of them,
// and the tabs beyond it are hidden.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace lk {
class ScrollView;
}

class swipe : public lk::Component {
    LK_COMPONENT(swipe)
public:
    std::vector<lk::Color> colors;
    lk::NodeRef scrollbar;
    lk::NodeRef imageContent;
    lk::NodeRef starting_Button;
    float scroll_pos = 0;
    std::vector<float> pos;
    bool runIt = false;
    float time = 0;
    lk::NodeRef takeTheBtn;
    int btnNumber = 2;
    int current_level = 2;
    std::string prev_text;
    std::string current_text;
    float init_pos = 0;
    bool clicked = false;

    void pos_set();
    void WhichBtnClicked(lk::Node& button);

    static void describe(lk::Fields<swipe>& f);

protected:
    void update(float dt) override;

private:
    lk::ScrollView* bar() const;
    // The slot holding `p`, or -1.
    int slot_of(float p) const;
    // The last item shown (the popup hides those it has no game for), or -1.
    int last_slot() const;
    // `slot` kept within the items shown.
    int shown_slot(int slot) const;
    void show_tabs(int last);
    void start_transition(int slot);
    // The centred item's caption and level, and the tabs' sizes and colours.
    // The items' own sizes are fade_items' alone.
    void centre_on(int slot, float dt);
    void fade_items();
    std::uint64_t transition_frame_ = 0;
};
