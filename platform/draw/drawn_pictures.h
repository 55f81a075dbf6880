// For a run that draws nothing (headless play): the picture files of a draw
// list are decoded once each, as a window decodes them on their first draw,
// so that a file that does not decode is reported the same way there.
#pragma once

#include "platform/draw/draw_list.h"

namespace lk {

void verify_drawn_pictures(const DrawList& list);

}  // namespace lk
