/*
 * Stores the pointer's picture, hot spot and mode, and raises a revision number on each real
 * change so that the draw model can tell its copy is out of date.
 */
#include "platform/draw/cursor.h"

#include <cmath>

#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

void CursorService::set_cursor(Picture picture, Vec2 hot_spot, CursorMode mode) {
    if (!std::isfinite(hot_spot.x) || !std::isfinite(hot_spot.y)) {
        log_warning("cursor hot spot is not a number; using (0, 0)");
        hot_spot = {0, 0};
    }
    // Setting the same cursor again costs no redraw. The comparison has to precede the move, which
    // gives the picture away.
    if (picture == state_.picture && hot_spot == state_.hot_spot && mode == state_.mode) return;
    state_.picture = std::move(picture);
    state_.hot_spot = hot_spot;
    state_.mode = mode;
    ++state_.revision;
    if (world_) world_->mark_visible_change();
}

CursorService* cursor_service(World& world) { return world.service<CursorService>(); }

}  // namespace lk
