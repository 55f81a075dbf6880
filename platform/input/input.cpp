/*
 * Turns queued pointer and back-key events into calls on the handler components of box colliders,
 * and tracks which colliders touch. Backends push events at any time; the system added by
 * install_input calls run_frame, which clears the per-frame flags, plays the queue through handle,
 * sends the drag, then refreshes hover and contacts. The collider and contact lists hold raw
 * pointers, so they depend on each collider calling remove_collider as it leaves. Handlers run in
 * the middle of this and may change those lists, which is why state is updated before calling out.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/base/log.h"
#include "platform/draw/camera.h"
#include "platform/draw/drawn_order.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace lk {

namespace {

using PairKey = std::pair<std::uintptr_t, std::uintptr_t>;

// Orders the two addresses, so a pair has one key whichever collider comes first: boxes at 0x2000
// and 0x1000 give {0x1000, 0x2000} both ways round.
PairKey key_of(const BoxCollider2D* a, const BoxCollider2D* b) {
    const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

bool contains_key(const std::vector<PairKey>& sorted, const PairKey& k) {
    return std::binary_search(sorted.begin(), sorted.end(), k);
}

// Handler components of a node, kept alive while they are called (a handler
// may destroy or add components).
template <class I>
void collect_handlers(const Node& n, std::vector<std::pair<std::shared_ptr<Component>, I*>>& out) {
    out.clear();
    for (const auto& c : n.components())
        if (auto* h = dynamic_cast<I*>(c.get())) out.emplace_back(c, h);
}

}  // namespace

Input::Input(std::shared_ptr<CameraService> cameras, const World* world)
    : cameras_(std::move(cameras)), world_(world) {}

// The observer hears the event now, while handle sees it at the next run_frame. The cast holds
// only as long as both enums list their values in the same order.
void Input::push(RawEvent::Kind kind, Vec2 screen) {
    queue_.push_back({kind, screen});
    if (push_observer_) push_observer_(static_cast<Pushed>(kind), screen);
}
void Input::push_pointer_down(Vec2 screen) { push(RawEvent::Kind::down, screen); }
void Input::push_pointer_up(Vec2 screen) { push(RawEvent::Kind::up, screen); }
void Input::push_pointer_move(Vec2 screen) { push(RawEvent::Kind::move, screen); }
// Leave and back carry no point; handle doesn't read one for them, so screen_pos_ keeps the last
// real position.
void Input::push_pointer_leave() { push(RawEvent::Kind::leave, {}); }
void Input::push_back_key() { push(RawEvent::Kind::back, {}); }
void Input::set_screen_size(float width, float height) { cameras_->set_screen_size(width, height); }

Vec2 Input::screen_to_world(Vec2 screen) const { return cameras_->screen_to_world(screen); }
Vec2 Input::world_to_screen(Vec2 world) const { return cameras_->world_to_screen(world); }
Vec2 Input::pointer_world_position() const { return screen_to_world(screen_pos_); }

void Input::add_collider(BoxCollider2D& c) {
    // Adding a collider that is already listed does nothing; a stale or unset slot fails one of
    // the two tests.
    if (c.registry_slot_ < colliders_.size() && colliders_[c.registry_slot_] == &c) return;
    c.registry_slot_ = colliders_.size();
    colliders_.push_back(&c);
}

void Input::remove_collider(BoxCollider2D& c) {
    const std::size_t slot = c.registry_slot_;
    if (slot < colliders_.size() && colliders_[slot] == &c) {
        // Fills the gap with the last entry, so removal needs no shifting but changes the list's
        // order. When c is itself the last entry, the slot written next is its own, which is why
        // c's slot is reset only after this block.
        colliders_[slot] = colliders_.back();
        colliders_[slot]->registry_slot_ = slot;
        colliders_.pop_back();
    }
    c.registry_slot_ = static_cast<std::size_t>(-1);
    if (pressed_.get() == &c) pressed_.set(nullptr);
    if (hovered_.get() == &c) hovered_.set(nullptr);
    // The partner hears the end at the next input phase; holding both sides
    // keeps `other` readable even when this collider's node is being destroyed.
    for (std::size_t i = 0; i < contacts_.size();) {
        if (contacts_[i].first == &c || contacts_[i].second == &c) {
            ended_.push_back(hold(contacts_[i]));
            contacts_.erase(contacts_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool Input::above(const BoxCollider2D& a, const BoxCollider2D& b) const {
    if (&a.node() != &b.node()) return drawn_above(a.node(), b.node());
    // Two boxes on one node: the earlier component wins.
    for (const auto& c : a.node().components()) {
        if (c.get() == &a) return true;
        if (c.get() == &b) return false;
    }
    return false;
}

// Scans every live collider. List order means nothing after removals, so above alone decides
// between overlapping boxes.
BoxCollider2D* Input::hit_test(Vec2 world) const {
    BoxCollider2D* best = nullptr;
    for (BoxCollider2D* c : colliders_)
        if (box_contains(box_matrix(*c), world) && (!best || above(*c, *best))) best = c;
    return best;
}

void Input::hit_test_all(Vec2 world, std::vector<BoxCollider2D*>& out) const {
    out.clear();
    for (BoxCollider2D* c : colliders_)
        if (box_contains(box_matrix(*c), world)) out.push_back(c);
    std::stable_sort(out.begin(), out.end(),
                     [this](const BoxCollider2D* a, const BoxCollider2D* b) { return above(*a, *b); });
}

// Walks a copy of the node's handlers, so one added during the calls misses this event. The
// enabled check comes right before each call because an earlier handler may have switched a later
// one off. A std::exception is logged and the remaining handlers still run.
void Input::send(BoxCollider2D& c, void (PointerHandler::*fn)()) {
    std::vector<std::pair<std::shared_ptr<Component>, PointerHandler*>> handlers;
    collect_handlers(c.node(), handlers);
    for (auto& [comp, h] : handlers) {
        if (!comp->is_active_and_enabled()) continue;
        try {
            (h->*fn)();
        } catch (const std::exception& e) {
            log_error(comp->type_name() + " pointer handler failed: " + e.what());
        }
    }
}

// Tells the handlers on self's node about other, which must be a BoxCollider2D for the unchecked
// cast. Handlers that are inactive by now are skipped, so a deactivated node doesn't hear the exit
// it caused.
void Input::send_trigger(Component& self, Component& other, bool enter) {
    auto& other_box = static_cast<BoxCollider2D&>(other);
    std::vector<std::pair<std::shared_ptr<Component>, TriggerHandler*>> handlers;
    collect_handlers(self.node(), handlers);
    for (auto& [comp, h] : handlers) {
        if (!comp->is_active_and_enabled()) continue;
        try {
            if (enter) h->on_trigger_enter(other_box);
            else h->on_trigger_exit(other_box);
        } catch (const std::exception& e) {
            log_error(comp->type_name() + " trigger handler failed: " + e.what());
        }
    }
}

void Input::send_contact(const HeldContact& h, bool enter) {
    if (!h.first || !h.second) return;
    send_trigger(*h.first, *h.second, enter);
    send_trigger(*h.second, *h.first, enter);
}

// lock yields null for an object no shared pointer owns any more, instead of throwing;
// send_contact then drops the whole contact.
Input::HeldContact Input::hold(const Contact& c) {
    HeldContact h;
    h.first = c.first->weak_from_this().lock();
    h.second = c.second->weak_from_this().lock();
    h.first_node = c.first->node().weak_from_this().lock();
    h.second_node = c.second->node().weak_from_this().lock();
    return h;
}

void Input::update_hover() {
    BoxCollider2D* now = has_pointer_ ? hit_test(screen_to_world(screen_pos_)) : nullptr;
    BoxCollider2D* before = hovered_.get();
    if (now == before) return;
    hovered_.set(now);
    if (before) send(*before, &PointerHandler::on_pointer_exit);
    // The exit may have switched the new one off; it then leaves the hover itself.
    if (BoxCollider2D* n = hovered_.get(); n && n == now) send(*n, &PointerHandler::on_pointer_enter);
}

void Input::handle(const RawEvent& e) {
    switch (e.kind) {
        case RawEvent::Kind::move:
            screen_pos_ = e.screen;
            has_pointer_ = true;
            update_hover();
            break;
        case RawEvent::Kind::leave:
            has_pointer_ = false;
            update_hover();
            break;
        case RawEvent::Kind::back: back_went_down_ = true; break;
        case RawEvent::Kind::down: {
            screen_pos_ = e.screen;
            has_pointer_ = true;
            if (held_) break;  // a second button or finger while held: one pointer
            held_ = true;
            // A claimed press sets held_ but neither went_down_ nor pressed_, so no collider gets
            // a drag, and the matching release clears claimed_ without setting went_up_.
            if (press_claimer_ && press_claimer_(screen_pos_)) {
                claimed_ = true;
                break;
            }
            went_down_ = true;
            // With no world the clock is the largest value, so live_since() <= press_clock_ holds
            // for every component.
            press_clock_ = world_ ? world_->activation_clock() : UINT64_MAX;
            press_is_click_ = true;
            // A touch may press with no move before it, so hover is brought up to date first and
            // enter precedes down. The hit test follows because those handlers may have changed
            // the colliders.
            update_hover();
            BoxCollider2D* target = hit_test(screen_to_world(screen_pos_));
            pressed_.set(target);
            if (target) send(*target, &PointerHandler::on_pointer_down);
            break;
        }
        case RawEvent::Kind::up: {
            screen_pos_ = e.screen;
            has_pointer_ = true;
            if (!held_) break;
            held_ = false;
            if (claimed_) {
                claimed_ = false;
                break;
            }
            went_up_ = true;
            update_hover();
            BoxCollider2D* target = pressed_.get();
            // Cleared before the handlers run, so pressed_collider() is already null while they
            // hear the release.
            pressed_.set(nullptr);
            if (!target) break;
            send(*target, &PointerHandler::on_pointer_up);
            // Still live and still under the pointer after its own release?
            if (press_is_click_ && target->is_active_and_enabled() && hit_test(screen_to_world(screen_pos_)) == target)
                send(*target, &PointerHandler::on_pointer_up_as_button);
            break;
        }
    }
}

void Input::run_frame() {
    went_down_ = went_up_ = back_went_down_ = false;
    processing_.clear();
    processing_.swap(queue_);  // handlers may push new events: they wait a frame
    for (const RawEvent& e : processing_) handle(e);
    processing_.clear();
    // No drag in a frame that had an unclaimed press or release: a press in frame 1 held through
    // frame 3 gives drags in frames 2 and 3.
    if (held_ && !went_down_ && !went_up_)
        if (BoxCollider2D* p = pressed_.get()) send(*p, &PointerHandler::on_pointer_drag);
    // Colliders can move under a still pointer, so hover is tested again even when no event came.
    update_hover();
    update_contacts();
}

void Input::update_contacts() {
    // Contacts cut by a collider leaving since the last pass.
    if (!ended_.empty()) {
        // Moved out first, since an exit handler may disable another collider and append to
        // ended_; those ends wait for the next pass.
        auto cut = std::move(ended_);
        ended_.clear();
        for (const auto& h : cut) send_contact(h, false);
    }

    // Overlaps now, among pairs where some node listens.
    const std::size_t n = colliders_.size();
    found_.clear();
    listens_.assign(n, 0);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        listens_[i] = colliders_[i]->has_trigger_handler() ? 1 : 0;
        any = any || listens_[i];
    }
    if (any) {
        boxes_.resize(n);
        for (std::size_t i = 0; i < n; ++i) boxes_[i] = box_of(*colliders_[i]);
        for (std::size_t i = 0; i < n; ++i) {
            if (!listens_[i]) continue;
            BoxCollider2D* a = colliders_[i];
            for (std::size_t j = 0; j < n; ++j) {
                // With colliders 0 and 2 listening and 1 not, row 0 tests 1 and 2, row 1 is
                // skipped, and row 2 skips 0 but tests 1. Two colliders that both don't listen are
                // never paired.
                if (j == i || (listens_[j] && j < i)) continue;  // each listening pair once
                BoxCollider2D* b = colliders_[j];
                if (!a->is_trigger && !b->is_trigger) continue;
                if (&a->node() == &b->node()) continue;
                if (boxes_[i].overlaps(boxes_[j])) found_.push_back({a, b});
            }
        }
    }
    if (found_.empty() && contacts_.empty()) return;

    std::vector<PairKey> found_keys, old_keys;
    found_keys.reserve(found_.size());
    for (const Contact& c : found_) found_keys.push_back(key_of(c.first, c.second));
    std::sort(found_keys.begin(), found_keys.end());
    old_keys.reserve(contacts_.size());
    for (const Contact& c : contacts_) old_keys.push_back(key_of(c.first, c.second));
    std::sort(old_keys.begin(), old_keys.end());

    std::vector<HeldContact> separated, began;
    std::vector<Contact> kept;
    for (const Contact& c : contacts_) {
        if (contains_key(found_keys, key_of(c.first, c.second))) kept.push_back(c);
        else separated.push_back(hold(c));
    }
    for (const Contact& c : found_)
        if (!contains_key(old_keys, key_of(c.first, c.second))) began.push_back(hold(c));
    // Replaced before any callback, so a collider disabled by one is cut from the current list,
    // and a separated pair can't be ended twice.
    contacts_ = std::move(kept);

    for (const auto& h : separated) send_contact(h, false);
    for (const auto& h : began) {
        // An earlier callback may have switched one side off: then no contact.
        if (!h.first || !h.second || !h.first->is_active_and_enabled() || !h.second->is_active_and_enabled()) continue;
        auto* a = static_cast<BoxCollider2D*>(h.first.get());
        auto* b = static_cast<BoxCollider2D*>(h.second.get());
        // Recorded before the enter calls: if a handler disables either side, remove_collider
        // finds the contact and queues its exit.
        contacts_.push_back({a, b});
        send_contact(h, true);
    }
}

Input* input_service(World& world) { return world.service<Input>(); }

void install_input(World& world) {
    auto cameras = std::make_shared<CameraService>();
    auto input = std::make_shared<Input>(cameras, &world);
    world.set_service<CameraService>(cameras);
    world.set_service<Input>(input);
    // The system keeps a plain pointer, so the Input service set above has to live as long as the
    // system runs.
    Input* in = input.get();
    world.add_system(SystemPhase::input, [in](World&, float) { in->run_frame(); });
}

}  // namespace lk
