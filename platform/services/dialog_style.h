// How the engine-drawn panels look in a given game: the scene names its own
// panel and button pictures and inks, and the dialogs draw with them (flat
// boxes without one). The engine knows no game's art; this is how it is told.
#pragma once

#include "platform/base/assets.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"

namespace lk {

class DialogStyle : public Component {
    LK_COMPONENT(DialogStyle)
public:
    static void describe(Fields<DialogStyle>& f) {
        f.field("panel", &DialogStyle::panel, "picture stretched behind a dialog's texts (none: a flat box)");
        f.field("button", &DialogStyle::button,
                "picture of a dialog button without its label, drawn at most its own width (none: a flat box)");
        f.field("ink", &DialogStyle::ink, "colour of a dialog's title and message");
        f.field("button_ink", &DialogStyle::button_ink, "colour of the buttons' labels");
    }

    Picture panel;
    Picture button;
    Color ink{0.12f, 0.12f, 0.14f, 1};
    Color button_ink{1, 1, 1, 1};
};

}  // namespace lk
