/*
 * Finds settings that leave a room unwinnable or a part of it dead, without running the game. One
 * walk over the scene collects objects, doors, clues, hotspots, drop targets, puzzles and
 * condition strings. The checks run only after that, because a rule may depend on a node that
 * comes later in the tree. Targets are checked first, then puzzle clues, then conditions, and all
 * of them append to one list of findings. The tree is only read, and the findings point at its
 * nodes, so it has to outlive them.
 */
#include "app/solve/room_rules.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "core/conditions.h"
#include "core/flags.h"
#include "platform/scene/node.h"
#include "puzzles/puzzle_frame.h"
#include "room/bg_enter.h"
#include "room/container_zoom.h"
#include "room/door_script.h"
#include "room/hit_script.h"
#include "room/object_collect.h"
#include "room/room_nodes.h"
#include "room/zoom_touch.h"

namespace solve {

namespace {

std::string path_of(const lk::Node& n) { return n.path().substr(1); }

std::string list_text(const std::vector<int>& v) {
    std::string s = "[";
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

// The view a node sits in: its nearest ancestor named "zoom" + a number.
int view_of(const lk::Node& n) {
    for (const lk::Node* p = &n; p; p = p->parent())
        if (p->name().rfind("zoom", 0) == 0)
            if (const std::optional<int> v = room::number_after(p->name(), 4)) return *v;
    return 0;
}

// A node counts as within itself, which lets the "object" node or a show_arr node be the revealed
// item.
bool within(const lk::Node& n, const lk::Node& top) {
    for (const lk::Node* p = &n; p; p = p->parent())
        if (p == &top) return true;
    return false;
}

struct Condition {
    const lk::Node* node;
    const char* component;
    const char* field;
    std::string text;
};

struct Puzzle {
    const lk::Node* node;
    std::string kind;
    int view;
    bool needs_clue;
};

// A door's number as Door_script reads it: door_val, or "door" + n.
int door_number(const Door_script& d) {
    // A non-zero door_val wins and is returned unchecked; the number in the name is used only when
    // door_val is 0. A node "door3" then gives 3 if that is a valid flag index. A name without a
    // usable number gives -1, which visit() leaves out of doors_.
    if (d.door_val != 0) return d.door_val;
    const std::optional<int> n = room::number_after(d.node().name(), 4);
    return n && valid_flag_index(*n) ? *n : -1;
}

// Pieces that are not integers or not valid flag indices are dropped without a message. With
// skip_first the first piece is ignored even when it is a number: "4,5,6" then adds 5 and 6.
void add_numbers(const std::string& list, std::set<int>& to, bool skip_first = false) {
    bool first = true;
    for (const std::string& piece : room::split_commas(list)) {
        if (!(first && skip_first))
            if (const std::optional<int> n = room::parse_int(piece); n && valid_flag_index(*n)) to.insert(*n);
        first = false;
    }
}

class Rules {
public:
    explicit Rules(const lk::Node& root) : root_(root) { visit(root); }

    // Hands its list over by move, so it is meant to be called once on a Rules object.
    std::vector<RoomFinding> findings() {
        if (!root_.find_child("GameComplete") && !root_.find_child("AndroidComplete"))
            out_.push_back(
                {nullptr, "", "", "the scene has no completion screen (no node GameComplete), so no walk can win it"});
        for (const HitScript* t : targets_) target_rules(*t);
        for (const Puzzle& p : puzzles_)
            if (p.needs_clue && !clues_.count(p.view))
                add(*p.node, p.kind,
                    "clue " + std::to_string(p.view) + " (needed by the " + p.kind + " of view " +
                        std::to_string(p.view) + ") is marked by nothing");
        for (const Condition& c : conditions_) condition_rules(c);
        return std::move(out_);
    }

private:
    void add(const lk::Node& n, const std::string& component, std::string text) {
        out_.push_back({&n, component, path_of(n), std::move(text)});
    }

    void visit(const lk::Node& n) {
        if (const auto* o = n.get<Object_Collect>()) {
            // Several nodes may carry the same object number and all are kept, since deadlock()
            // reports an item only if every one of them is blocked.
            if (o->object_number() >= 0) objects_[o->object_number()].push_back(&n);
            if (!list_absent(o->iobj_conditions))
                conditions_.push_back({&n, "Object_Collect", "iobj_conditions", o->iobj_conditions});
        }
        if (const auto* d = n.get<Door_script>()) {
            if (door_number(*d) >= 0) doors_.insert(door_number(*d));
            if (d->saw_another_hint != 0) clues_.insert(d->saw_another_hint);
        }
        if (const auto* h = n.get<HitScript>()) {
            targets_.push_back(h);
            if (h->Saw_Another_Hint != 0) clues_.insert(h->Saw_Another_Hint);
        }
        if (const auto* z = n.get<Zoom_Touch>()) {
            add_numbers(z->seen_true, clues_);
            if (!list_absent(z->zoom_end_conditions))
                conditions_.push_back({&n, "Zoom_Touch", "zoom_end_conditions", z->zoom_end_conditions});
            if (const std::optional<int> v = room::number_after(n.name(), 4)) hotspots_[*v].push_back(&n);
        }
        if (const auto* b = n.get<Bg_Enter>()) add_numbers(b->seen_true, clues_);
        // In these ten texts the first piece does not count as a clue; the rest do.
        if (const auto* c = n.get<Container_Zoom>())
            for (int k = 1; k <= 10; ++k) add_numbers(*c->inner_text(k), clues_, true);
        for (const auto& c : n.components()) {
            const auto* frame = dynamic_cast<const PuzzleFrame*>(c.get());
            if (!frame) continue;
            puzzles_.push_back({&n, c->type_name(), view_of(n), frame->needs_clue()});
            solved_views_.insert(view_of(n));
            if (frame->saw_another_hint != 0) clues_.insert(frame->saw_another_hint);
            if (!list_absent(frame->iobj_conditions))
                conditions_.push_back({&n, c->type_name().c_str(), "iobj_conditions", frame->iobj_conditions});
        }
        for (const auto& c : n.children()) visit(*c);
    }

    // What the drop rule reaches: the released item's last touched node, a
    // single target by its own name and a slot by its grandparent's.
    void target_rules(const HitScript& t) {
        const lk::Node& n = t.node();
        const std::string& name = n.name();
        const std::vector<int>& hits = t.hit_arr;
        if (hits.empty()) return;
        const bool board = name.find("board") != std::string::npos;
        // A key target leaves here whatever its number: its name needs no "board", and the slot
        // and deadlock checks below are not applied to it.
        if (hits.size() == 1 && !board && name.find("key_hit") != std::string::npos) {
            if (name != "key_hit1" && name != "key_hit2")
                add(n, "HitScript",
                    "has a HitScript named '" + name +
                        "': of the reusable-key targets only key_hit1 and key_hit2 take an item (item 6)");
            return;
        }
        if (!board) {
            add(n, "HitScript", "has a HitScript but its name has no 'board', so no drop ever reaches it");
            return;
        }
        if (hits.size() > 1) {
            // For hit_arr [4, 6, 7] the test fails at 6, since 5 was expected. The message then
            // says that items 4 to 7 are taken but completion looks at hits 4 to 6.
            bool consecutive = true;
            for (std::size_t i = 1; i < hits.size(); ++i) consecutive = consecutive && hits[i] == hits[0] + int(i);
            if (!consecutive) {
                const int first = hits.front(), last = hits.back();
                add(n, "HitScript",
                    "hit_arr " + list_text(hits) + " is not consecutive: the target takes items " +
                        std::to_string(first) + " to " + std::to_string(last) + " and is complete once hit numbers " +
                        std::to_string(first) + " to " + std::to_string(first + int(hits.size()) - 1) +
                        " are set, so number its slots one after another");
            }
        }
        for (int item : hits) deadlock(t, item);
    }

    // Whether `n` shows only once `t` is complete: it sits in the target's
    // "object" or in a node of its show_arr.
    static bool revealed_by(const lk::Node& n, const HitScript& t) {
        if (const lk::Node* object = t.node().find_child("object"); object && within(n, *object)) return true;
        // Unset references are passed over. A show_arr node that contains the target is left out
        // too: it must already be shown before the target can be used, so it is not something the
        // target reveals first.
        return std::any_of(t.show_arr.begin(), t.show_arr.end(), [&](const lk::NodeRef& r) {
            return r.get() && !within(t.node(), *r.get()) && within(n, *r.get());
        });
    }

    // Reports an item only if each of its nodes is revealed by this very target, directly or
    // through all the hotspots of its view. One other way ends the check with no finding: an item
    // outside any view, a view with no known hotspot, or a hotspot not tied to the target. Circles
    // that run through a second target are not followed.
    void deadlock(const HitScript& t, int item) {
        const auto found = objects_.find(item);
        if (found == objects_.end()) return;
        std::string after;
        for (const lk::Node* o : found->second) {
            if (revealed_by(*o, t)) {
                after = "appears only under " + path_of(*o->parent());
                continue;
            }
            const int v = view_of(*o);
            const auto h = hotspots_.find(v);
            if (v == 0 || h == hotspots_.end() || h->second.empty()) return;
            if (!std::all_of(h->second.begin(), h->second.end(), [&](const lk::Node* z) { return revealed_by(*z, t); }))
                return;
            // Each blocked node overwrites the text, so with several the message describes the
            // last one.
            after = "appears only after view " + std::to_string(v);
        }
        add(t.node(), "HitScript",
            "item " + std::to_string(item) + " is needed by " + path_of(t.node()) + " but " + after + ", which " +
                t.node().name() + " itself reveals");
    }

    void condition_rules(const Condition& c) {
        const std::optional<std::vector<ConditionToken>> tokens = condition_tokens(c.text);
        if (!tokens) return;  // the field's own check reports the shape
        for (const ConditionToken& t : *tokens) {
            std::string why;
            // The kinds are alternatives for one number. With kinds obj and door and number 3, a
            // missing object 3 sets why, but an existing door 3 clears it and ends the loop. If
            // both are missing, the message keeps the first reason. A kind not tested here leaves
            // missing empty and so counts as met.
            for (const std::string& kind : t.kinds) {
                const std::string n = std::to_string(t.number);
                std::string missing;
                if (kind == "obj" && !objects_.count(t.number)) missing = "this room has no object " + n;
                if (kind == "door" && !doors_.count(t.number)) missing = "this room has no door " + n;
                if (kind == "seen" && !clues_.count(t.number)) missing = "clue " + n + " is marked by nothing";
                if (kind == "code" && !solved_views_.count(t.number)) missing = "view " + n + " has no puzzle";
                if (missing.empty()) {
                    why.clear();
                    break;
                }
                if (why.empty()) why = missing;
            }
            if (t.kinds.empty()) why = "it names none of obj, seen, code, door";
            if (!why.empty()) add(*c.node, c.component, std::string(c.field) + " condition " + t.text + ": " + why);
        }
    }

    const lk::Node& root_;
    std::map<int, std::vector<const lk::Node*>> objects_;
    std::map<int, std::vector<const lk::Node*>> hotspots_;
    std::set<int> doors_, clues_, solved_views_;
    std::vector<const HitScript*> targets_;
    std::vector<Puzzle> puzzles_;
    std::vector<Condition> conditions_;
    std::vector<RoomFinding> out_;
};

}  // namespace

std::vector<RoomFinding> room_findings(const lk::Node& root) { return Rules(root).findings(); }

}  // namespace solve
