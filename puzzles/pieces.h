// What the puzzle kinds do to their pieces: find them by numbered name,
// give them a parameter bag and a collider where the scene has none, raise
// and restore their drawing order, pulse the selected one, and put them
// back where their bag recorded them.
#pragma once

#include <string>

#include "platform/base/math.h"
#include "platform/scene/node.h"
#include "platform/tween/tween.h"

class Property;

namespace pieces {

Property* bag(const lk::Node* n);
// The node's bag, added when it has none.
Property& ensure_bag(lk::Node& n);
// A box collider as large as the node's picture, added when it has none.
void ensure_collider(lk::Node& n);
// Direct child prefix + i ("b3"), or null.
lk::Node* numbered(const lk::Node& parent, const std::string& prefix, int i);
// The same, with a warning naming the puzzle `kind` when it is missing.
lk::Node* required(const lk::Node& parent, const std::string& prefix, int i, const char* kind);

int sort_of(const lk::Node& n);
void set_sort(lk::Node& n, int order);
// Back to the order, scale or place the bag recorded.
void restore_sort(lk::Node& n);
void restore_scale(lk::Node& n);
// Recorded place and scale both.
void put_back(lk::Node& n);
// Pieces prefix1 ... prefixN as the puzzle started: each put back, piece i
// in slot i (bag val i); with `sorting`, at its recorded drawing order too.
// Pieces without a bag are left alone.
void restart_numbered(const lk::Node& parent, const std::string& prefix, int count, bool sorting);

// The selection pulse: to 115 % of `base` in x and y over 0.5 s and back,
// an endless yoyo kept when it finishes, owned by `owner`.
lk::Sequence pulse(lk::Component& owner, lk::Node& n, lk::Vec3 base);

// The "show moves" hint on a piece: half a turn about z over `turn`
// seconds and back over `back`, owned by `owner`. It turns from and back to
// the rotation the piece's bag recorded, not the one it has: a hint asked
// for again while one still runs ends with the piece at rest all the same.
void hint_turn(lk::Component& owner, lk::Node& n, float turn, float back);

// Moves the two pieces to each other's local x, y (z 0) over `duration`;
// the handles of the two moves go to `a_move` and `b_move`.
void exchange_places(lk::Node& a, lk::Node& b, float duration, lk::Tween& a_move, lk::Tween& b_move);

}  // namespace pieces
