// Whatever opens over the room (the more-games popup, the own interstitial,
// an advertisement or its loader, a dialog, the completion sequence, the
// menu) announces it here. Every gesture of the room in progress ends then
// as its release outside every target would: an item being dragged flies
// back to its slot, and the rest of that press moves and drops nothing.
#pragma once

namespace lk {
class World;
}

void cover_room(lk::World& world);
