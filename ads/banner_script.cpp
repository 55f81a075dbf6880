/*
 * On the phone, start hides both the promotion banner and this component's own node; elsewhere it
 * switches the banner on if it is found.
 */
#include "ads/banner_script.h"

#include "core/class_state.h"
#include "core/global.h"
#include "platform/scene/world.h"

namespace {
const ProgramStartReset banner_reset(&Banner_Script::reset_class_state);
}

void Banner_Script::start() {
    Global = find_global(node());
    // Without a Global or its canvas, the search starts at the root.
    lk::Node* canvas = Global && Global->Canvas.get() ? Global->Canvas.get() : &node().root();
    lk::Node* banner = canvas->find("inventory/Android_banner");
    if (world()->platform() == lk::PlatformKind::phone) {
        if (banner) banner->set_active(false);
        node().set_active(false);
    } else if (banner) {
        banner->set_active(true);
    }
}

void Banner_Script::close_title_banner() { node().set_active(false); }
