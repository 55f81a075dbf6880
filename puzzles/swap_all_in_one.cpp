#include "puzzles/swap_all_in_one.h"

#include <algorithm>

#include "core/global.h"
#include "platform/input/collider.h"
#include "platform/draw/draw_tweens.h"
#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/draw/sprite.h"
#include "platform/scene/world.h"
#include "room/property.h"
#include "room/room_nodes.h"

void Swap_All_in_One::describe(lk::Fields<Swap_All_in_One>& f) {
    f.field("how_many_empty", &Swap_All_in_One::how_many_empty);
    f.field("path_arr", &Swap_All_in_One::path_arr);
    f.field("path_available", &Swap_All_in_One::path_available);
    f.field("answer", &Swap_All_in_One::answer);
    f.field("check_value_only", &Swap_All_in_One::check_value_only);
    f.field("self_puzzle", &Swap_All_in_One::self_puzzle);
    f.field("_moveDuration", &Swap_All_in_One::_moveDuration);
    f.enum_field("_moveEffect", &Swap_All_in_One::_moveEffect,
                 {{"linear", lk::Ease::linear},
                  {"in_quad", lk::Ease::in_quad},
                  {"out_quad", lk::Ease::out_quad},
                  {"in_out_quad", lk::Ease::in_out_quad},
                  {"in_cubic", lk::Ease::in_cubic},
                  {"out_cubic", lk::Ease::out_cubic},
                  {"in_out_cubic", lk::Ease::in_out_cubic},
                  {"in_sine", lk::Ease::in_sine},
                  {"out_sine", lk::Ease::out_sine},
                  {"in_out_sine", lk::Ease::in_out_sine},
                  {"in_back", lk::Ease::in_back},
                  {"out_back", lk::Ease::out_back},
                  {"in_out_back", lk::Ease::in_out_back},
                  {"in_elastic", lk::Ease::in_elastic},
                  {"out_elastic", lk::Ease::out_elastic},
                  {"out_bounce", lk::Ease::out_bounce}});
    f.field("move_effect", &Swap_All_in_One::move_effect);
    f.field("move_with_rot", &Swap_All_in_One::move_with_rot);
    describe_frame_fields(f);
    describe_frame_methods(f);
}

// ---- small helpers ----------------------------------------------------------

Property* Swap_All_in_One::bag(const lk::Node* n) { return n ? n->get<Property>() : nullptr; }

int Swap_All_in_One::sort_of(const lk::Node& n) {
    const auto* s = n.get<lk::Sprite>();
    return s ? s->sorting_order() : 0;
}

void Swap_All_in_One::set_sort(lk::Node& n, int order) {
    if (auto* s = n.get<lk::Sprite>()) s->set_sorting_order(order);
}

void Swap_All_in_One::restore_sort(lk::Node& n) {
    if (const Property* p = bag(&n)) set_sort(n, p->sort_order);
}

void Swap_All_in_One::restore_scale(lk::Node& n) {
    if (const Property* p = bag(&n)) n.set_local_scale(p->scale);
}

bool Swap_All_in_One::contains(const std::vector<int>& list, int v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

std::vector<int> Swap_All_in_One::parse_list(std::string text, const std::string& what) {
    std::vector<int> out;
    if (!text.empty() && text.back() == ',') text.pop_back();
    if (text.empty()) return out;
    for (const std::string& part : room::split_commas(text)) {
        if (const auto v = room::parse_int(part)) out.push_back(*v);
        else lk::log_warning("Swap_All_in_One: " + what + ": '" + part + "' is not a number; skipped");
    }
    return out;
}

lk::Node* Swap_All_in_One::piece(int k) const {
    if (k < 1 || k >= static_cast<int>(pieces_.size())) return nullptr;
    return pieces_[static_cast<std::size_t>(k)].get();
}

// ---- set-up ------------------------------------------------------------------

void Swap_All_in_One::start() {
    take_global();
    answer_arr = parse_list(answer, "answer");
    const int n = board_size();
    if (n >= kTableSize) lk::log_warning("Swap_All_in_One: more than 79 slots; the neighbour table ends at 79");
    main_arr.assign(kTableSize, {});
    pieces_.assign(static_cast<std::size_t>(n) + 1, lk::NodeRef());
    for (int k = 1; k <= n; ++k) {
        if (path_available && k < kTableSize)
            main_arr[static_cast<std::size_t>(k)] =
                parse_list(path_arr[static_cast<std::size_t>(k - 1)], "path_arr entry " + std::to_string(k));
        lk::Node* b = node().find_child("b" + std::to_string(k));
        if (!b) {
            lk::log_warning("Swap_All_in_One " + node().name() + ": no piece b" + std::to_string(k));
            continue;
        }
        pieces_[static_cast<std::size_t>(k)] = b;
        if (!b->get<lk::BoxCollider2D>()) {
            auto& box = b->add<lk::BoxCollider2D>();
            // A piece is as large as its picture.
            if (const auto* s = b->get<lk::Sprite>()) {
                const lk::LocalRect r = s->local_rect();
                if (r.x1 > r.x0 && r.y1 > r.y0) {
                    box.size = {r.x1 - r.x0, r.y1 - r.y0};
                    box.offset = {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
                }
            }
        }
        Property* p = b->get<Property>();
        if (!p) p = &b->add<Property>();
        p->val = k;
        if (how_many_empty >= 2 && k <= n - how_many_empty) p->pro = 1;
    }
    if (how_many_empty == 1) mclip2 = piece(n);
    set_up_ = true;
}

// ---- every frame ---------------------------------------------------------------

void Swap_All_in_One::update(float) {
    if (!set_up_ || !Global) return;
    if (!move && mclip1 && move_effect) trail();
    if (!move || !::Global::zoom) return;
    lk::Node* hit = press_test();
    if (!hit) return;
    if (!bag(hit) && !is_skip(hit) && hit->name() != "view") return;
    dispatch_press();
}

void Swap_All_in_One::dispatch_press() {
    if (how_many_empty == 0) click_fun();
    else if (how_many_empty == 1) single_empty_click_fun();
    else multi_empty_click_fun();
}

void Swap_All_in_One::trail() {
    lk::Node* tmpl = Global->Move_effect_template.get();
    lk::Node* moving = mclip1.get();
    const auto* from = moving ? moving->get<lk::Sprite>() : nullptr;
    if (!tmpl || !tmpl->get<lk::Sprite>()) {
        if (!warned_template_) lk::log_warning("Swap_All_in_One: Global has no Move_effect_template with a sprite");
        warned_template_ = true;
        return;
    }
    lk::Node& copy = tmpl->clone(&node());
    copy.set_active(true);
    copy.set_local_rotation({0, 0, 0});
    if (const Property* p = bag(moving)) copy.set_local_scale(p->scale);
    copy.set_local_position(moving->local_position());
    auto* sprite = copy.get<lk::Sprite>();
    if (from) sprite->set_picture(from->picture());
    sprite->set_sorting_order(sort_of(*moving) - 1);
    sprite->set_opacity(0.5f);
    const float life = _moveDuration * 0.5f;
    lk::tween_opacity(*sprite, 0, life);
    copy.destroy(life);
}

// ---- selection and moves -----------------------------------------------------------

void Swap_All_in_One::start_pulse(lk::Node& n) {
    const Property* p = bag(&n);
    const lk::Vec3 s = p ? p->scale : n.local_scale();
    scale_Sequence = lk::make_sequence(*world());
    scale_Sequence.append(lk::tween_local_scale(n, {1.15f * s.x, 1.15f * s.y, s.z}, 0.5f))
        .append(lk::tween_local_scale(n, s, 0.5f))
        .loops(-1, lk::LoopType::yoyo);
}

void Swap_All_in_One::stop_pulse() { scale_Sequence.kill(); }

void Swap_All_in_One::select(lk::Node& n) {
    Global->Play_Sound("clk_snd");
    mclip1 = &n;
    start_pulse(n);
    current_target = lk::NodeRef();
    if (const Property* p = bag(&n)) set_sort(n, p->sort_order + 5);
}

void Swap_All_in_One::refuse() {
    Global->Play_Sound("wrong_clk_snd");
    Global->shake_effect();
}

Property* Swap_All_in_One::pressed_piece(lk::Node*& t, bool view_hints) {
    t = current_target.get();
    if (!t) return nullptr;
    if (is_skip(t)) {
        skip_press();
        return nullptr;
    }
    if (view_hints && t->name() == "view") {
        if (selection_pending()) neighbour_hint();
        return nullptr;
    }
    return bag(t);
}

void Swap_All_in_One::click_fun() {
    lk::Node* t = nullptr;
    Property* tp = pressed_piece(t, true);
    if (!tp) return;
    lk::Node* selected = mclip1.get();
    if (!selected) {
        select(*t);
        return;
    }
    if (selected == t) return;
    mclip2 = t;
    stop_pulse();
    restore_scale(*selected);
    const Property* sp = bag(selected);
    temp_arr = sp && sp->val >= 0 && sp->val < kTableSize ? main_arr[static_cast<std::size_t>(sp->val)] : std::vector<int>{};
    if (path_available && !contains(temp_arr, tp->val)) {
        refuse();
        restore_sort(*selected);
        restore_sort(*t);
        mclip1 = lk::NodeRef();
        mclip2 = lk::NodeRef();
        return;
    }
    ::Global::mouse_enabled = false;
    Global->Play_Sound("move_btn_snd");
    move = false;
    run_move();
    invoke("check_fun", _moveDuration + 0.1);
}

void Swap_All_in_One::single_empty_click_fun() {
    lk::Node* t = nullptr;
    Property* tp = pressed_piece(t, false);  // "view" has no use here
    if (!tp) return;
    set_sort(*t, tp->sort_order);
    lk::Node* hole = mclip2.get();
    if (selection_pending() || t == hole || !hole) return;
    ::Global::mouse_enabled = false;
    move = false;
    Global->Play_Sound("clk_snd");
    mclip1 = t;
    const lk::Vec3 s = tp->scale;
    scale_Sequence = lk::make_sequence(*world());
    scale_Sequence.append(lk::tween_local_scale(*t, {1.2f * s.x, 1.2f * s.y, s.z}, 0.2f))
        .append(lk::tween_local_scale(*t, s, 0.2f));
    current_target = lk::NodeRef();
    set_sort(*t, tp->sort_order + 5);
    temp_arr = tp->val >= 0 && tp->val < kTableSize ? main_arr[static_cast<std::size_t>(tp->val)] : std::vector<int>{};
    const Property* hp = bag(hole);
    if (!path_available || (hp && contains(temp_arr, hp->val))) {
        Global->Play_Sound("move_btn_snd");
        run_move();
        invoke("check_fun", _moveDuration + 0.1);
    } else {
        refuse();
        mclip1 = lk::NodeRef();
        invoke("move_enab_fun", 0.2);
    }
}

void Swap_All_in_One::multi_empty_click_fun() {
    lk::Node* t = nullptr;
    Property* tp = pressed_piece(t, true);
    if (!tp || !move) return;
    lk::Node* selected = mclip1.get();
    if (tp->pro == 1) {
        if (selected) restore_scale(*selected);
        stop_pulse();
        restore_scale(*t);
        set_sort(*t, tp->sort_order);
        select(*t);
        return;
    }
    if (tp->pro != 0 || !selected) return;
    move = false;
    mclip2 = t;
    restore_scale(*selected);
    const Property* sp = bag(selected);
    temp_arr = sp && sp->val >= 0 && sp->val < kTableSize ? main_arr[static_cast<std::size_t>(sp->val)] : std::vector<int>{};
    if (!path_available || contains(temp_arr, tp->val)) {
        Global->Play_Sound("move_btn_snd");
        const lk::Vec3 s = sp ? sp->scale : selected->local_scale();
        swap_Sequence = lk::make_sequence(*world());
        swap_Sequence.append(lk::tween_local_scale(*selected, {1.4f * s.x, 1.4f * s.y, s.z}, 0.2f))
            .append(lk::tween_local_scale(*selected, s, 0.2f));
        run_move();
        invoke("check_fun", _moveDuration + 0.1);
    } else {
        refuse();
        set_sort(*t, tp->sort_order);
        mclip2 = lk::NodeRef();
        invoke("move_enab_fun", 0.2);
    }
}

void Swap_All_in_One::neighbour_hint() {
    const Property* sp = bag(mclip1.get());
    if (!sp || sp->val < 0 || sp->val >= kTableSize) return;
    for (const int s : main_arr[static_cast<std::size_t>(sp->val)]) {
        for (int k = 1; k <= board_size(); ++k) {
            lk::Node* b = piece(k);
            const Property* p = bag(b);
            if (!p || p->val != s) continue;
            const int a = lk::round_half_even(static_cast<double>(b->local_rotation().z) + 180);
            lk::make_sequence(*world())
                .append(lk::tween_local_rotation(*b, {0, 0, static_cast<float>(a)}, 0.2f))
                .append(lk::tween_local_rotation(*b, {0, 0, static_cast<float>(a - 180)}, 0.5f));
        }
    }
}

void Swap_All_in_One::run_move() {
    lk::Node* a = mclip1.get();
    lk::Node* b = mclip2.get();
    if (!a || !b) return;
    temp_pos1 = {a->local_position().x, a->local_position().y};
    temp_pos2 = {b->local_position().x, b->local_position().y};
    lk::tween_local_position(*a, {temp_pos2.x, temp_pos2.y, 0}, _moveDuration).ease(_moveEffect);
    lk::tween_local_position(*b, {temp_pos1.x, temp_pos1.y, 0}, _moveDuration).ease(_moveEffect);
    if (move_with_rot) {
        const float half = _moveDuration * 0.5f;
        for (lk::Node* n : {a, b}) {
            const int r = lk::round_half_even(static_cast<double>(n->local_rotation().z) + 180);
            lk::make_sequence(*world())
                .append(lk::tween_local_rotation(*n, {0, 0, static_cast<float>(r)}, half))
                .append(lk::tween_local_rotation(*n, {0, 0, static_cast<float>(r + 180)}, half));
        }
    }
    if (const Property* p = bag(a)) set_sort(*b, p->sort_order + 5);
}

void Swap_All_in_One::move_enab_fun() {
    move = true;
    ::Global::mouse_enabled = true;
}

// ---- the solved test ------------------------------------------------------------

void Swap_All_in_One::check_fun() {
    if (!Global) return;
    const int n_all = board_size();
    int count = 0;
    std::string line;
    if (!skip_val) {
        lk::Node* a = mclip1.get();
        lk::Node* b = mclip2.get();
        Property* pa = bag(a);
        Property* pb = bag(b);
        if (pa && pb) std::swap(pa->val, pb->val);
        if (a) restore_sort(*a);
        if (b) restore_sort(*b);
        if (how_many_empty == 0) {
            mclip1 = lk::NodeRef();
            mclip2 = lk::NodeRef();
        } else if (how_many_empty == 1) {
            mclip1 = lk::NodeRef();
        } else {
            mclip2 = lk::NodeRef();
        }
        const int n = check_value_only > 0 ? check_value_only : n_all - how_many_empty;
        for (int k = 1; k <= n; ++k) {
            const Property* pk = bag(piece(k));
            if (!pk) continue;
            line += std::to_string(pk->val) + ",";
            if (answer_arr.empty() || k > static_cast<int>(answer_arr.size())) continue;
            const int target = answer_arr[static_cast<std::size_t>(k - 1)];
            bool correct = pk->val == target;
            if (!correct && !pk->id.empty() && pk->id != "0") {
                for (int j = 1; j <= n && !correct; ++j) {
                    const Property* pj = bag(piece(j));
                    correct = pj && pj->id == pk->id && pj->val == target;
                }
            }
            if (correct) ++count;
        }
    }
    lk::log_info(line);
    lk::log_info("cnt..." + std::to_string(count));
    const bool passed = count >= n_all - how_many_empty || (check_value_only > 0 && count >= check_value_only) ||
                        skip_val;
    if (passed) {
        if (self_puzzle || clue_seen()) {
            move = true;
            succeed("sucesss");
            return;
        }
        lk::log_error("Please Watch Hint...." + std::to_string(::Global::current_zoom));
    }
    move = true;
    ::Global::mouse_enabled = true;
}

// ---- leaving the view -------------------------------------------------------------

void Swap_All_in_One::reset_puzzle() {
    // A move still under way would carry its pieces off their restored
    // places, and its pending check would judge (or even solve) a board the
    // player has left; both end with the view.
    // A requested skip still completes: the player asked (and on the
    // browser build paid) for it.
    if (!skip_val) cancel_invoke("check_fun");
    cancel_invoke("move_enab_fun");
    for (int k = 1; k <= board_size(); ++k) {
        lk::Node* b = piece(k);
        Property* p = bag(b);
        if (!p) continue;
        lk::kill_tweens(*b, true);
        b->set_local_position(p->position);
        b->set_local_scale(p->scale);
        p->val = k;
        set_sort(*b, p->sort_order);
    }
    scale_Sequence.kill();
    swap_Sequence.kill();
    mclip1 = lk::NodeRef();
    if (how_many_empty != 1) mclip2 = lk::NodeRef();
    if (!move) {
        move = true;
        if (how_many_empty <= 1) ::Global::mouse_enabled = true;
    }
}
