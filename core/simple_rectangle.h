// SimpleRectangle: on activation, shows the whole of its texture on its own
// node's sprite, pivot at the centre, 100 texture pixels per scene unit.
#pragma once

#include "platform/base/assets.h"
#include "platform/scene/component.h"

class SimpleRectangle : public lk::Component {
    LK_COMPONENT(SimpleRectangle)
public:
    lk::Picture m_Texture;

    static void describe(lk::Fields<SimpleRectangle>& f);

protected:
    void on_enable() override;
};
