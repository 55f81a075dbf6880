// Property: the parameter bag that puzzles and lists attach to their pieces.
// When it starts it records its node's local scale, position, rotation and
// sprite sorting order, so a piece can be put back when a puzzle resets.
#pragma once

#include <string>

#include "platform/base/math.h"
#include "platform/scene/component.h"

class Property : public lk::Component {
    LK_COMPONENT(Property)
public:
    int val = 0;
    int pro = 0;
    int pos = 0;
    int row = 0;
    int col = 0;
    int have_box = 0;
    lk::Vec3 scale{0, 0, 0};
    lk::Vec3 position{0, 0, 0};
    lk::Vec3 rotation{0, 0, 0};
    int sort_order = 0;
    std::string id;
    lk::NodeRef clip_mc;

    static void describe(lk::Fields<Property>& f);

protected:
    void start() override;
};
