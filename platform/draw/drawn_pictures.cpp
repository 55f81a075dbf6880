/*
 * Walks the pictures of a draw list's items, mask shapes, overlay and cursor, and calls verify on
 * the files behind them, skipping null pictures.
 */
#include "platform/draw/drawn_pictures.h"

namespace lk {

namespace {
void verify(const Picture& picture) {
    if (picture && picture->file) picture->file->verify();
}
}  // namespace

void verify_drawn_pictures(const DrawList& list) {
    for (const DrawItem& item : list.items) verify(item.picture);
    for (const DrawItem& item : list.mask_shapes) verify(item.picture);
    for (const DrawItem& item : list.overlay) verify(item.picture);
    verify(list.cursor.picture);
}

}  // namespace lk
