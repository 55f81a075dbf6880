/*
 * Builds the placeholder card as a node tree and keeps its countdown line and close button
 * working. The open() call discards any earlier card before it stores the new callback and builds
 * the nodes, and show_countdown() then rewrites one label through a NodeRef. A press on the button
 * goes through press_close(), which runs the callback and leaves the card standing until close()
 * is called. Whether a card is open is read from the root node itself, not from a separate flag.
 */
#include "platform/services/ad_card.h"

#include <cmath>

#include "platform/draw/text.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/services/panel_parts.h"

namespace lk {

namespace {
const Color kShade{0.05f, 0.05f, 0.08f, 0.92f};
const Color kCard{0.98f, 0.93f, 0.72f, 1};
const Color kInk{0.16f, 0.12f, 0.06f, 1};
const Color kClose{0.25f, 0.25f, 0.28f, 1};
const Color kCloseInk{1, 1, 1, 1};
constexpr float kCardWidth = 900, kCardHeight = 520;
}  // namespace

void AdCard::open(const std::string& slot_name, bool rewarded, std::function<void()> on_close) {
    close();
    rewarded_ = rewarded;
    on_close_ = std::move(on_close);
    Node& root = create_panel_root(world_, "lk_ad_card");
    root_ = NodeRef(&root);
    const int order = kSortingOrder;

    Node& shade = Node::create("shade", &root);
    add_panel_box(shade, {40000, 40000}, kShade, order);
    shade.add<BoxCollider2D>().size = {40000, 40000};

    Node& card = Node::create("card", &root);
    add_panel_box(card, {kCardWidth, kCardHeight}, kCard, order + 1);

    Node& title = Node::create("title", &root);
    title.set_local_position({0, 150, 0});
    add_panel_text(title, "Test advertisement", 48, {kCardWidth - 80, 70}, kInk, order + 2);
    Node& slot = Node::create("slot", &root);
    slot.set_local_position({0, 70, 0});
    add_panel_text(slot, std::string(rewarded ? "Rewarded" : "Interstitial") + " slot \"" + slot_name + "\"", 30,
                   {kCardWidth - 80, 50}, kInk, order + 2);
    Node& note = Node::create("note", &root);
    note.set_local_position({0, -10, 0});
    add_panel_text(note, "No advertising service runs on this machine; this card stands in for its advertisement.", 24,
                   {kCardWidth - 120, 70}, kInk, order + 2);
    Node& countdown = Node::create("countdown", &root);
    countdown.set_local_position({0, -120, 0});
    add_panel_text(countdown, "", 34, {kCardWidth - 80, 60}, kInk, order + 2);
    countdown_ = NodeRef(&countdown);
    shown_.clear();

    // The offset from the card's centre is (350, 210), so the 160 by 64 button stays inside the
    // card's half extents of 450 and 260.
    add_panel_button(root, "close", "Close", {kCardWidth / 2 - 100, kCardHeight / 2 - 50, 0}, {160, 64}, kClose,
                     kCloseInk, order + 3, [this] { press_close(); });
    world_.mark_visible_change();
}

void AdCard::show_countdown(double seconds_left, bool reward_earned) {
    Node* n = countdown_.get();
    if (!n) return;
    std::string text;
    if (seconds_left > 0) {
        // Rounds up, so 4.2 seconds reads as 5 and 0.3 as 1; "0 s" is not shown while time
        // remains.
        const int s = static_cast<int>(std::ceil(seconds_left));
        text = std::string(rewarded_ ? "Reward in " : "Ends in ") + std::to_string(s) + " s";
    } else {
        text = rewarded_ ? (reward_earned ? "Reward earned: close to go back" : "No reward") : "Advertisement over";
    }
    // An unchanged text leaves the label alone, so calls within the same second cost only a
    // comparison.
    if (text == shown_) return;
    shown_ = text;
    if (auto* t = n->get<TextLabel>()) t->set_text(text);
}

std::string AdCard::countdown_text() const { return is_open() ? shown_ : std::string(); }

void AdCard::close() {
    if (Node* r = root_.get(); r && !r->pending_destroy()) {
        r->destroy();
        world_.mark_visible_change();
    }
    // Dropping the references here makes is_open() false at once, even if the node is still
    // waiting to be destroyed.
    root_ = NodeRef();
    countdown_ = NodeRef();
    shown_.clear();
}

bool AdCard::press_close() {
    if (!is_open()) return false;
    // The service closes the card when it ends the view.
    auto fn = on_close_;
    // Calls a copy because the callback may open another card, which assigns on_close_ while the
    // function is still running.
    if (fn) fn();
    return true;
}

}  // namespace lk
