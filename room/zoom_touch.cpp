/*
 * Opens a close-up view when a room hotspot is tapped and, once that view is solved, closes it and
 * reveals the result. start takes the view number from the node's name and either restores a
 * solved hotspot or makes it tappable; on_pointer_up tests the end conditions, notes the hotspot
 * as current and switches the nodes. close_solved works from a pair of view number and hotspot,
 * which need not be what is open by then, and schedules the reveal on that hotspot's own
 * component. The current hotspot, the backdrop factor and the Global pointer are static, so all
 * hotspots share them.
 */
#include "room/zoom_touch.h"

#include "core/class_state.h"
#include "core/custom_script.h"
#include "core/flags.h"
#include "core/global.h"
#include "core/list_rules.h"
#include "core/room_cover.h"
#include "platform/base/log.h"
#include "platform/draw/animation.h"
#include "platform/input/collider.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "room/room_nodes.h"

namespace {
// The statics belong to no scene, so this object hands over their reset for a new program start.
const ProgramStartReset zoom_touch_reset(&Zoom_Touch::reset_class_state);

void set_child_active(lk::Node& n, const char* name, bool active) {
    if (lk::Node* c = n.find_child(name)) c->set_active(active);
}

void set_all(const std::vector<lk::NodeRef>& nodes, bool active) {
    for (const lk::NodeRef& r : nodes)
        if (lk::Node* n = r.get()) n->set_active(active);
}

// The range test has to come first because the number indexes code_arr; a number out of range
// counts as unsolved.
bool solved(int zoom_num) { return valid_flag_index(zoom_num) && Global::code_arr[static_cast<std::size_t>(zoom_num)]; }

void set_cursor(::Global* g, int index) {
    if (!g) return;
    if (Custom_Script* art = g->Custom_Script.get()) art->set_cursor(index);
}
}  // namespace

// The zero factor also makes size_backdrop work it out again at the next opening on a phone.
void Zoom_Touch::reset_class_state() {
    current_zoom_mc = lk::NodeRef();
    zoombg_scaleX = 0;
    Global = nullptr;
}

void Zoom_Touch::describe(lk::Fields<Zoom_Touch>& f) {
    f.field("seen_true", &Zoom_Touch::seen_true,
            {"clue numbers marked as seen at each accepted tap: \"3,12\"", lk::Need::optional, number_list_problem});
    f.field("zoom_end_conditions", &Zoom_Touch::zoom_end_conditions,
            {"condition list; when it holds at a tap the hotspot closes for good instead of opening its view",
             lk::Need::optional, condition_list_problem});
    f.field("char_scale", &Zoom_Touch::char_scale,
            "not 0: this hotspot is the final goal; its child \"char\" grows to this scale and the completion follows");
    f.field("hide_show_time", &Zoom_Touch::hide_show_time,
            "seconds between the solution and the reveal of hide_arr / show_arr");
    f.field("quick_object_show", &Zoom_Touch::quick_object_show,
            "shows the child \"object\" at once at the solution, not with the reveal");
    f.field("hide_arr", &Zoom_Touch::hide_arr, "nodes hidden when the view is solved (and at every start once it is)");
    f.field("show_arr", &Zoom_Touch::show_arr, "nodes shown when the view is solved (and at every start once it is)");
    f.method("hide_show_fun", &Zoom_Touch::hide_show_fun,
             "closes the solved view that is open and schedules its hotspot's reveal");
    f.method("hide_show_time_fun", &Zoom_Touch::hide_show_time_fun,
             "the reveal: hide_arr hidden, show_arr shown, \"object\" instead of \"panel\"");
    f.method("game_complete_fun", &Zoom_Touch::game_complete_fun, "the completion sequence at this hotspot");
    f.method("congrts_page", &Zoom_Touch::congrts_page, "shows the build's completion screen");
}

::Global* Zoom_Touch::global() {
    // Inside this class Global means the static pointer, so the type is written ::Global. While
    // the pointer is null each call searches again, and callers must accept a null result.
    if (!Global) Global = find_global(node());
    if (!Global) lk::log_error("Zoom_Touch: the scene root has no Global");
    return Global;
}

void Zoom_Touch::start() {
    const std::optional<int> n = room::number_after(node().name(), 4);
    if (!n || !valid_flag_index(*n)) {
        lk::log_error("Zoom_Touch: hotspot '" + node().name() + "' does not end in a view number 0..104");
        room::disable_collider(node());
        return;
    }
    zoom_num = *n;
    // A view solved earlier gets the end state of apply_reveal at once, with no wait and no
    // animation. The return keeps the collider off and skips the set-up of an open hotspot.
    if (solved(zoom_num)) {
        set_child_active(node(), "panel", false);
        set_child_active(node(), "object", true);
        room::disable_collider(node());
        set_all(hide_arr, false);
        set_all(show_arr, true);
        return;
    }
    set_child_active(node(), "panel", true);
    set_child_active(node(), "object", false);
    // Assigned without a null test, unlike in global(), so the shared pointer follows the scene
    // this hotspot starts in.
    Global = find_global(node());
    if (!node().get<lk::BoxCollider2D>()) node().add<lk::BoxCollider2D>();
}

void Zoom_Touch::check_scene(lk::SceneFindings& findings) const {
    lk::Component::check_scene(findings);
    const std::optional<int> n = room::number_after(node().name(), 4);
    if (!n || !valid_flag_index(*n)) {
        findings.warning("", "hotspot name '" + node().name() +
                                 "' gives no view number: the game cuts four characters and reads the rest as the "
                                 "number (0-104) of the view it opens, as \"lock12\" opens \"zoom12\"");
        return;
    }
    const ::Global* g = find_global(node());
    const lk::Node* zc = g ? g->zoom_container.get() : nullptr;
    const std::string view = "zoom" + std::to_string(*n);
    if (zc && !zc->find_child(view))
        findings.warning(
            "", "hotspot '" + node().name() + "' opens view '" + view + "', which the zoom container does not hold");
}

bool Zoom_Touch::final_goal_done() const {
    if (char_scale == 0) return false;
    // Reads the name again instead of using zoom_num, which is 0 until start has run and would
    // then stand for view 0.
    const std::optional<int> n = room::number_after(node().name(), 4);
    return n && solved(*n);
}

void Zoom_Touch::on_pointer_enter() {
    if (!::Global::menu_open) set_cursor(global(), 1);
}

void Zoom_Touch::on_pointer_exit() {
    if (!::Global::menu_open) set_cursor(global(), 0);
}

// The answer is left in solved_zoom for on_pointer_up. An empty list or "0" means there is no
// condition and the view opens as usual. Only the collider is switched off here; code_arr is not
// changed, so this does not count as a solved view.
void Zoom_Touch::condition_fun() {
    solved_zoom = false;
    if (zoom_end_conditions.empty() || zoom_end_conditions == "0") return;
    if (!::Global::conditions_hold(zoom_end_conditions)) return;
    lk::log_info("disabledd");
    solved_zoom = true;
    room::disable_collider(node());
}

void Zoom_Touch::on_pointer_up() {
    if (::Global::menu_open) return;
    ::Global* g = global();
    if (!g) return;
    // Saves before the next test, so even a tap that is then ignored writes the game.
    g->SaveGame();
    if (!::Global::mouse_enabled || solved(zoom_num)) return;
    // The clues are marked before the conditions are tested, so they count as seen even when this
    // tap closes the hotspot for good.
    room::mark_seen(*g, seen_true, "Zoom_Touch");
    solved_zoom = false;
    condition_fun();
    if (solved_zoom) return;

    ::Global::current_zoom = zoom_num;
    ::Global::zoom = true;
    // open_view reads this node later, when the puzzle reports its solution.
    current_zoom_mc = &node();
    lk::log_info("zoom_num" + std::to_string(zoom_num));
    set_cursor(g, 0);

    lk::Node& canvas = room::canvas_of(*g);
    room::set_active_at(&canvas, "Menu", false, "Zoom_Touch");
    room::set_active_at(&canvas, "Bg" + std::to_string(::Global::current_bg), false, "Zoom_Touch");
    room::set_active_at(&canvas, "inventory/left_arw", false, "Zoom_Touch");
    room::set_active_at(&canvas, "inventory/right_arw", false, "Zoom_Touch");
    lk::Node* zc = room::zoom_container_of(*g, "Zoom_Touch");
    if (!zc) return;
    if (lk::Node* bg = zc->find_child("bg")) {
        bg->set_active(true);
        size_backdrop(*bg);
    } else {
        lk::log_warning("Zoom_Touch: no node 'bg' under the zoom container");
    }
    room::set_active_at(zc, "zoom_close", true, "Zoom_Touch");
    room::set_active_at(zc, "zoom" + std::to_string(zoom_num), true, "Zoom_Touch");
}

// On a phone the width factor is the backdrop's own x scale divided by screen_fit: an x scale of
// 100 with screen_fit 0.8 gives 125. It is kept because the backdrop's scale is overwritten here;
// dividing the new value again at the next opening would give 156.25. Zero means not worked out
// yet.
void Zoom_Touch::size_backdrop(lk::Node& bg) {
    const float ss = ::Global::ss_scale;
    if (world()->platform() != lk::PlatformKind::phone) {
        bg.set_local_scale({ss * 100, ss * 100, ss * 100});
        return;
    }
    if (zoombg_scaleX == 0) {
        zoombg_scaleX = bg.local_scale().x * (100 / (::Global::screen_fit * 100));
        // Set before the log line so that it shows the new scale; the call after the block sets
        // the same values.
        bg.set_local_scale({zoombg_scaleX * ss, ss * 100, ss * 100});
        lk::log_info("...." + room::num_text(bg.local_scale().x) + "..." + room::num_text(zoombg_scaleX) + "...." +
                     room::num_text(ss));
    }
    bg.set_local_scale({zoombg_scaleX * ss, ss * 100, ss * 100});
}

// A caller can keep this pair and pass it to close_solved after another hotspot has become the
// current one.
SolvedView Zoom_Touch::open_view() const { return {::Global::current_zoom, current_zoom_mc}; }

void Zoom_Touch::hide_show_fun() { close_solved(open_view()); }

// May run on any hotspot's component: this one only supplies Global, while the effect, the
// collider and the timers belong to the hotspot in the pair.
void Zoom_Touch::close_solved(const SolvedView& solved) {
    ::Global* g = global();
    if (!g) return;
    lk::Node& canvas = room::canvas_of(*g);
    lk::Node* zc = room::zoom_container_of(*g, "hide_show_fun");
    // The player may be in another view by now, or in an inner view: what
    // is open then stays as it is.
    if (::Global::current_zoom == solved.zoom && !::Global::inner_open) {
        room::set_active_at(&canvas, "Menu", true, "hide_show_fun");
        if (zc) {
            room::set_active_at(zc, "bg", false, "hide_show_fun");
            room::set_active_at(zc, "zoom_close", false, "hide_show_fun");
        }
        room::set_active_at(&canvas, "Bg" + std::to_string(::Global::current_bg), true, "hide_show_fun");
    }
    // Outside the test above, so the solved view is hidden even when the player has moved on to
    // another.
    if (zc) room::set_active_at(zc, "zoom" + std::to_string(solved.zoom), false, "hide_show_fun");

    lk::Node* hn = solved.hotspot.get();
    Zoom_Touch* h = hn ? hn->get<Zoom_Touch>() : nullptr;
    if (!h) {
        lk::log_warning("hide_show_fun: no hotspot was opened");
        return;
    }
    g->open_eff_fun(*hn);
    room::disable_collider(*hn);
    // An animated panel stays active while it plays and is hidden by the reveal; one without an
    // animation goes at once.
    if (lk::Node* panel = hn->find_child("panel")) {
        if (auto* anim = panel->get<lk::Animation>()) anim->play();
        else panel->set_active(false);
    }
    // On the solved hotspot itself, so the reveal and the completion land
    // there even when another hotspot has been opened since.
    if (h->char_scale != 0) h->invoke("game_complete_fun", 3);
    // Runs on its own timer, so a hide_show_time above 3 puts the reveal after the start of the
    // completion.
    h->invoke("hide_show_time_fun", h->hide_show_time);
    if (h->quick_object_show) set_child_active(*hn, "object", true);
}

void Zoom_Touch::apply_reveal(const Zoom_Touch& h) {
    set_child_active(h.node(), "object", true);
    set_child_active(h.node(), "panel", false);
    set_all(h.hide_arr, false);
    set_all(h.show_arr, true);
}

void Zoom_Touch::hide_show_time_fun() { apply_reveal(*this); }

void Zoom_Touch::game_complete_fun() {
    ::Global* g = global();
    if (!g) return;
    const Zoom_Touch* h = this;
    cover_room(*world());
    g->Play_Sound("Gameover_snd");
    lk::Node* complete = node().root().find("complete");
    // Without this node only the animation is dropped; the completion screen is still scheduled
    // below.
    if (!complete) {
        lk::log_warning("game_complete_fun: no node 'complete'");
    } else {
        // Read before the node is moved onto the hotspot, because the tween below brings it back
        // to this x and y, with z set to 0.
        const lk::Vec3 home = complete->local_position();
        complete->set_active(true);
        complete->set_position(h->node().position());
        complete->set_local_scale({0, 0, 0});
        if (lk::Node* ch = h->node().find_child("char")) {
            ch->set_active(true);
            lk::tween_local_scale(*ch, h->char_scale, 0.5f);
        } else {
            lk::log_warning("game_complete_fun: the final hotspot has no child 'char'");
        }
        lk::tween_local_position(*complete, {home.x, home.y, 0}, 1);
        lk::tween_local_scale(*complete, 100.0f, 1);
    }
    // The one-second tweens have ended by then. Counted from close_solved the screen comes after 3
    // + 2 = 5 seconds.
    invoke("congrts_page", 2);
}

void Zoom_Touch::congrts_page() {
    ::Global* g = global();
    if (!g) return;
    g->show_completion_screen();
}
