/*
 * Parses a text script into steps and plays them against a headless run of the game. parse_script
 * splits each line into words, folds the negated forms and checks the shape, so that a malformed
 * line is reported before anything runs. ScriptPlayer then starts a runner and hands each step to
 * step, which acts or compares and returns an empty string or the reason it failed. step relies on
 * the earlier check: it indexes words and ignores the results of number parsing. The log and sound
 * marks, moved at the start of each step in run, decide what "since last" covers.
 */
#include "app/script_player.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "app/script_device_steps.h"
#include "core/global.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/backend/headless/headless_input.h"
#include "platform/backend/headless/headless_services.h"
#include "platform/base/log.h"
#include "platform/input/collider.h"
#include "platform/input/input.h"
#include "platform/services/screenshots.h"

namespace {

// Splits a line into words; a "quoted text" is one word (\" and \\ escape).
bool split_words(const std::string& line, std::vector<std::string>& words, std::string* error) {
    // Quotes count only at the start of a word: a"b is one plain word that keeps its quote, while
    // "a"b gives two words, a and b. The line tap "Slot 1/Box" gives tap and Slot 1/Box, and ""
    // gives an empty word rather than none. Outside quotes a backslash is an ordinary character.
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string w;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    w += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    w += c;
                }
            }
            if (!closed) {
                if (error) *error = "unclosed quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        words.push_back(w);
    }
    return true;
}

// A finite number within the float range (infinities, NaN and 1e39 are no
// place on the screen and no length of time).
bool parse_number(const std::string& s, double& out) {
    // stod throws when there is no number to read or it is out of range, and it stops quietly at
    // trailing text: for "12px" used is 2 of 4, so the text is refused. out may have been changed
    // even when the result is false.
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out) && std::fabs(out) <= std::numeric_limits<float>::max();
    } catch (...) {
        return false;
    }
}

// A whole number written as digits (an optional sign first), within int.
bool parse_whole(const std::string& s, int& out) {
    // The character test refuses the leading blanks that stoll would skip. Something like "4-2"
    // passes it but is caught below, since stoll uses 1 of its 3 characters.
    if (s.empty() || s.find_first_not_of("+-0123456789") != std::string::npos) return false;
    try {
        std::size_t used = 0;
        const long long v = std::stoll(s, &used);
        if (used != s.size() || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
        return true;
    } catch (...) {
        return false;
    }
}

// "3,7,12" gives 3, 7 and 12. An empty part between commas fails, and so does empty text, since at
// least one number is needed.
bool parse_int_list(const std::string& s, std::vector<int>& out) {
    out.clear();
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) {
        int v = 0;
        if (!parse_whole(part, v)) return false;
        out.push_back(v);
    }
    return !out.empty();
}

// The longest wait a script may ask for: an hour of game time is already far
// beyond any delay a game schedules.
constexpr double kMaxWaitSeconds = 3600;

// Null for an unknown name; check_shape uses that to refuse the step, so step can dereference the
// result. A table added here also belongs in the list in check_shape's message.
const FlagTable* table_named(const std::string& name) {
    if (name == "hit_arr") return &Global::hit_arr;
    if (name == "obj_arr") return &Global::obj_arr;
    if (name == "obj_eff_arr1") return &Global::obj_eff_arr1;
    if (name == "seen_arr") return &Global::seen_arr;
    if (name == "code_arr") return &Global::code_arr;
    if (name == "door_arr") return &Global::door_arr;
    return nullptr;
}

// Uses the same form as the script's own lists, 3,7,12 without blanks, so a found inventory can be
// copied into a step.
std::string join(const std::vector<int>& v) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

// The shape each action takes: (action, argument count check, message).
std::string check_shape(const std::vector<std::string>& w) {
    // Needs at least one word, which parse_script ensures by skipping blank lines. num and ints
    // are scratch space: the values are thrown away here and parsed again when the step runs.
    const std::string& a = w[0];
    const std::size_t n = w.size() - 1;
    double num = 0;
    std::vector<int> ints;
    // Has to come before the expect branch, which does not know "opened" and would refuse it.
    if (is_device_step(w)) return check_device_step(w);
    if (a == "tap") {
        // The flag on its own is not taken for a node path. With two words, --through is looked
        // for before numbers, so the second word tells a path apart from a pair of coordinates.
        if (n == 1 && w[1] != "--through") return "";
        if (n == 2 && w[2] == "--through") return "";
        if (n == 2 && parse_number(w[1], num) && parse_number(w[2], num)) return "";
        return "tap takes NODE_PATH [--through] or X Y";
    }
    if (a == "drag") return n == 2 ? "" : "drag takes two node paths";
    if (a == "wait")
        return (n == 1 && parse_number(w[1], num) && num >= 0 && num <= kMaxWaitSeconds)
                   ? ""
                   : "wait takes seconds (a number from 0 to 3600)";
    if (a == "shot") return n == 1 ? "" : "shot takes a name";
    if (a == "restart") return n == 0 ? "" : "restart takes nothing";
    if (a == "expect") {
        if (n >= 1 && (w[1] == "active" || w[1] == "inactive" || w[1] == "gone"))
            return n == 2 ? "" : "expect active|inactive|gone NODE_PATH";
        if (n >= 1 && (w[1] == "flag" || w[1] == "clear")) {
            int index = -1;
            if (n != 3 || !table_named(w[2]) || !parse_whole(w[3], index) || !valid_flag_index(index))
                return "expect " + w[1] +
                       " TABLE N (TABLE: hit_arr obj_arr obj_eff_arr1 seen_arr code_arr door_arr, N: 0-104)";
            return "";
        }
        if (n >= 1 && w[1] == "inventory")
            return (n == 2 && parse_int_list(w[2], ints)) ? "" : "expect inventory N,N,...";
        // "since last" adds exactly two words, which makes five in all; step recognises the form
        // by that count.
        if (n >= 1 && (w[1] == "log" || w[1] == "nolog"))
            return (n == 2 || (n == 4 && w[3] == "since" && w[4] == "last"))
                       ? ""
                       : "expect " + w[1] + " \"TEXT\" [since last]";
        if (n >= 1 && w[1] == "sound") return n == 2 ? "" : "expect sound NAME";
        return "expect takes active, inactive, gone, flag, clear, not flag, inventory, log, no log, sound or opened";
    }
    return "unknown action '" + a + "'";
}

// The node a player's hand can reach at `path`: like Node::find, but where
// siblings share a name (the inventory's slot boxes are all copies of one
// template) the first one under which the rest of the path is shown wins.
// Falls back to the plain lookup when nothing there is shown.
lk::Node* find_shown(lk::Node& from, const std::string& path) {
    const auto slash = path.find('/');
    const std::string part = path.substr(0, slash);
    const std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    // An empty part stays on the same node, so a leading slash or a doubled one changes nothing.
    if (part.empty() || part == ".") return rest.empty() ? &from : find_shown(from, rest);
    if (part == "..")
        return from.parent() ? (rest.empty() ? from.parent() : find_shown(*from.parent(), rest)) : nullptr;
    // The search backs out of a dead end: for Slot/Box, a first Slot without a shown Box is passed
    // over and the next sibling named Slot is tried.
    for (const auto& c : from.children()) {
        if (c->destroyed() || c->name() != part || !c->active_in_hierarchy()) continue;
        lk::Node* n = rest.empty() ? c.get() : find_shown(*c, rest);
        if (n && n->active_in_hierarchy()) return n;
    }
    return nullptr;
}

lk::Node* reachable(lk::HeadlessRunner& r, const std::string& path) {
    // The plain lookup may return a hidden node. That lets tap and drag report it as hidden
    // instead of missing.
    if (lk::Node* shown = find_shown(r.world().root(), path)) return shown;
    return r.find(path);
}

// "expect not flag ..." and "expect no log ..." read as "expect clear ..." and
// "expect nolog ...".
void fold_negations(std::vector<std::string>& w) {
    // Runs before check_shape, which knows just the folded forms. expect not flag hit_arr 5 loses
    // its "not", and then "flag" becomes "clear", giving expect clear hit_arr 5. The size test
    // keeps w[2] in range.
    if (w.size() < 3 || w[0] != "expect") return;
    if (w[1] == "not" && w[2] == "flag") {
        w.erase(w.begin() + 1);
        w[1] = "clear";
    } else if (w[1] == "no" && w[2] == "log") {
        w.erase(w.begin() + 1);
        w[1] = "nolog";
    }
}

// The collider a tap at the node's point lands on, when it belongs to
// another node (neither the node, nor a node inside it, nor one it lies in).
const lk::BoxCollider2D* covering_collider(lk::HeadlessRunner& r, const lk::Node& n) {
    auto* input = r.world().service<lk::Input>();
    // Null means that no other node is known to be in the way, which includes having no input
    // service, no screen point for the node or no collider there.
    if (!input) return nullptr;
    const std::optional<lk::Vec2> at = lk::ScriptedPointer(r).screen_point_of(n);
    if (!at) return nullptr;
    const lk::BoxCollider2D* hit = input->hit_test_screen(*at);
    if (!hit) return nullptr;
    const lk::Node& h = hit->node();
    // The first walk goes up from the collider and meets n when the hit is n itself or lies inside
    // it. The second goes up from n and meets the collider's node when n lies inside that one.
    for (const lk::Node* p = &h; p; p = p->parent())
        if (p == &n) return nullptr;
    for (const lk::Node* p = &n; p; p = p->parent())
        if (p == &h) return nullptr;
    return hit;
}

// The node's path from the scene root, for messages.
std::string path_of(const lk::Node& n) {
    std::string out;
    // Stops short of the root, which has no parent, so its name is left out. Each pass puts a name
    // in front: Slot under Bag gives "/Slot", then "/Bag/Slot", returned as "Bag/Slot". The root
    // itself gives "/".
    for (const lk::Node* p = &n; p && p->parent(); p = p->parent()) out = "/" + p->name() + out;
    return out.empty() ? "/" : out.substr(1);
}

}  // namespace

// Steps are appended to out, which is not cleared first; after a failure it still holds the steps
// read before the bad line.
bool parse_script(const std::string& text, std::vector<ScriptStep>& out, std::string* error) {
    std::stringstream ss(text);
    std::string line;
    int number = 0;
    while (std::getline(ss, line)) {
        // Blank lines and comments count too, so the number in a message matches the one an editor
        // shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        // A # starts a comment only as the first visible character of a line; further along it is
        // part of a word.
        if (first == std::string::npos || line[first] == '#') continue;
        ScriptStep s;
        s.line = number;
        s.text = line.substr(first);
        std::string why;
        if (!split_words(s.text, s.words, &why)) {
            if (error) *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        fold_negations(s.words);
        if (const std::string bad = check_shape(s.words); !bad.empty()) {
            if (error) *error = "line " + std::to_string(number) + ": " + bad;
            return false;
        }
        out.push_back(std::move(s));
    }
    return true;
}

// The stream is held by reference and has to outlive the player.
ScriptPlayer::ScriptPlayer(StartFn start, std::ostream& out) : start_(std::move(start)), out_(out) {}

// since is a mark taken from the log's written() count, which index_of turns into a position among
// the entries. The clamp keeps the loop in range, and any entry that contains the text will do.
bool ScriptPlayer::logged_since(const std::string& text, std::size_t since) const {
    const auto& entries = lk::log().entries();
    for (std::size_t i = std::min(lk::log().index_of(since), entries.size()); i < entries.size(); ++i)
        if (entries[i].text.find(text) != std::string::npos) return true;
    return false;
}

// The simulated advertisements are in place before the first frame, so the game meets them from
// the start. That one frame runs before the first step sees the world.
void ScriptPlayer::begin() {
    runner_ = start_();
    // Advertisements stay up until the script (or the card's button) ends them.
    lk::use_simulated_ads(runner_->device_services(), runner_->world());
    runner_->frames(1);
}

ScriptResult ScriptPlayer::run(const std::vector<ScriptStep>& steps) {
    begin();
    for (const auto& s : steps) {
        out_ << "[" << s.line << "] " << s.text << std::endl;
        // The previous marks become the point where the preceding step began. If step 1 begins
        // with 10 lines written and step 2 with 14, step 2 looks from 10 on and so sees what step
        // 1 caused. Every step moves the marks, checks included: of two "since last" checks in a
        // row after a tap, the second no longer covers the tap.
        previous_log_mark_ = log_mark_;
        previous_sound_mark_ = sound_mark_;
        log_mark_ = lk::log().written();
        sound_mark_ = runner_->services().audio ? runner_->services().audio->events().size() : 0;
        std::string failure = step(s);
        // A step that did its work still fails if the game has asked to quit, even when it is the
        // last one.
        if (failure.empty() && runner_->world().quit_requested()) failure = "the game stopped (window closed or quit)";
        if (!failure.empty()) {
            ScriptResult r;
            r.ok = false;
            r.failed_line = s.line;
            r.message = "line " + std::to_string(s.line) + ": " + failure;
            out_ << "FAILED " << r.message << std::endl;
            return r;
        }
    }
    out_ << "script passed: " << steps.size() << " steps" << std::endl;
    return {};
}

// Plays one step without moving the marks or echoing it. The runner must exist already, since step
// dereferences it at once.
std::string ScriptPlayer::play(const ScriptStep& s) {
    std::string failure = step(s);
    if (failure.empty() && runner_->world().quit_requested()) failure = "the game stopped (window closed or quit)";
    return failure;
}

std::string ScriptPlayer::step(const ScriptStep& s) {
    const auto& w = s.words;
    lk::HeadlessRunner& r = *runner_;
    lk::ScriptedPointer pointer(r);
    if (is_device_step(w)) return run_device_step(r, w);
    if (w[0] == "tap") {
        const bool through = w.size() == 3 && w[2] == "--through";
        // Three words without the flag are coordinates, as check_shape admits nothing else. Such a
        // tap goes straight to that point, with no test of what is there.
        if (w.size() == 3 && !through) {
            double x = 0, y = 0;
            parse_number(w[1], x);
            parse_number(w[2], y);
            pointer.tap(lk::Vec2{static_cast<float>(x), static_cast<float>(y)});
            return "";
        }
        lk::Node* n = reachable(r, w[1]);
        if (!n) return "expected a node at '" + w[1] + "', found none";
        if (!n->active_in_hierarchy()) return "expected '" + w[1] + "' to be shown to tap it, found it hidden";
        // Without --through, a tap that another node's collider would take fails here with that
        // node's name, instead of passing and puzzling a later step.
        if (!through)
            if (const lk::BoxCollider2D* top = covering_collider(r, *n))
                return "expected '" + w[1] + "' to take the tap, found the collider of '" + path_of(top->node()) +
                       "' on top of it (write tap " + w[1] + " --through to tap whatever is there)";
        pointer.tap(*n);
        return "";
    }
    if (w[0] == "drag") {
        lk::Node* a = reachable(r, w[1]);
        lk::Node* b = reachable(r, w[2]);
        if (!a || !b)
            return "expected nodes at '" + w[1] + "' and '" + w[2] + "', found " +
                   (a   ? "only the first"
                    : b ? "only the second"
                        : "neither");
        // The starting node alone has to be shown; the target needs only to exist.
        if (!a->active_in_hierarchy()) return "expected '" + w[1] + "' to be shown to drag it, found it hidden";
        pointer.drag(*a, *b);
        return "";
    }
    if (w[0] == "wait") {
        double seconds = 0;
        parse_number(w[1], seconds);
        r.advance(seconds);
        return "";
    }
    if (w[0] == "restart") {
        // A new program: its own log, class-wide state from the start.
        runner_.reset();
        // The old runner goes first, so that whatever its teardown logs is cleared too. r and
        // pointer still refer to that destroyed runner, so this branch must return without using
        // them again.
        lk::log().clear();
        begin();
        // "since last" after a restart reaches back to the new start.
        log_mark_ = sound_mark_ = 0;
        return "";
    }
    if (w[0] == "shot") {
        auto* shots = r.world().service<lk::Screenshots>();
        if (!shots) return "expected a screenshot facility, found none";
        bool done = false, ok = false;
        std::string file;
        shots->save_screen(w[1], [&](const std::string& f, bool saved) {
            done = true;
            ok = saved;
            file = f;
        });
        // The result may arrive some frames later, so the world is stepped until the callback has
        // run, for ten frames at most.
        for (int i = 0; i < 10 && !done; ++i) r.frames(1);
        if (!done || !ok) return "expected screenshot '" + w[1] + "' to be written, found it was not";
        out_ << "    wrote " << file << std::endl;
        return "";
    }
    // expect ...
    const std::string& what = w[1];
    // Reads the node's own flag, not whether it can be seen: a node that is active under a hidden
    // parent passes "expect active", though a tap on it would be refused as hidden.
    if (what == "active" || what == "inactive") {
        lk::Node* n = r.find(w[2]);
        if (!n) return "expected a node at '" + w[2] + "', found none";
        const bool want = what == "active";
        if (n->active_self() != want)
            return std::string("expected '") + w[2] + "' " + what + ", found it " +
                   (n->active_self() ? "active" : "inactive");
        return "";
    }
    // An inactive node is still there and fails this check.
    if (what == "gone") {
        if (lk::Node* n = r.find(w[2]))
            return "expected no node at '" + w[2] + "', found one (" + (n->active_self() ? "active" : "inactive") + ")";
        return "";
    }
    if (what == "flag" || what == "clear") {
        int n = 0;
        parse_whole(w[3], n);
        const bool set = (*table_named(w[2]))[n];
        // The step fails when the entry differs from the wish: for "clear" the right side is
        // false, so a set entry gives true and the message.
        if (set != (what == "flag"))
            return "expected " + w[2] + " entry " + w[3] + (set ? " clear, found it set" : " set, found it clear");
        return "";
    }
    if (what == "inventory") {
        std::vector<int> want;
        parse_int_list(w[2], want);
        // Order and repeats matter: 3,7 does not match 7,3.
        if (Global::inv_arr != want) return "expected inventory " + join(want) + ", found " + join(Global::inv_arr);
        return "";
    }
    if (what == "log" || what == "nolog") {
        const bool since_last = w.size() == 5;
        // Mark 0 stands for the whole log. A restart clears the log, so lines from before it
        // cannot match.
        const bool found = logged_since(w[2], since_last ? previous_log_mark_ : 0);
        const std::string when = since_last ? " since the previous step" : "";
        if (what == "log" && !found) return "expected a log line containing \"" + w[2] + "\"" + when + ", found none";
        if (what == "nolog" && found) return "expected no log line containing \"" + w[2] + "\"" + when + ", found one";
        return "";
    }
    if (what == "sound") {
        const lk::HeadlessAudio* audio = r.services().audio.get();
        if (!audio) return "expected a sound record, found no audio";
        const auto& events = audio->events();
        std::string played;
        // Sounds are looked up from the start of the previous step on, with no form that reaches
        // further back. Only play events count and the name must match exactly; the other names
        // played are gathered for the message.
        for (std::size_t i = std::min(previous_sound_mark_, events.size()); i < events.size(); ++i) {
            if (events[i].kind != lk::AudioEvent::Kind::play) continue;
            if (events[i].name == w[2]) return "";
            played += (played.empty() ? "" : ", ") + events[i].name;
        }
        return "expected the sound " + w[2] + " played since the previous step, found " +
               (played.empty() ? "none played" : played);
    }
    return "unknown step";
}
