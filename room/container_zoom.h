// Container_Zoom: the scene's descriptions of the ten inner views. Text k is
// a comma list: the item that opens "inner" + k when pressed in the
// inventory bar, then the clues that opening it marks as seen.
#pragma once

#include <string>

#include "platform/scene/component.h"

class Container_Zoom : public lk::Component {
    LK_COMPONENT(Container_Zoom)
public:
    std::string inner1, inner2, inner3, inner4, inner5, inner6, inner7, inner8, inner9, inner10;

    // Text k (1..10), or null.
    const std::string* inner_text(int k) const;

    static void describe(lk::Fields<Container_Zoom>& f);

protected:
    void start() override;
};
