// The scripted player: plays a plain-text script, one action a line
// (docs/scripts.md describes each with an example).
//
//   tap NODE_PATH [--through] | tap X Y   a tap on a node (its collider's centre) or a screen point;
//                                     on a node it fails when another collider lies on top, unless --through
//   drag NODE_PATH NODE_PATH          press on one node, move to the other, release
//   wait SECONDS                      let the game run
//   expect active|inactive NODE_PATH  the node's own flag
//   expect gone NODE_PATH             no node there (a collected object, a used panel)
//   expect flag TABLE N               an entry of hit_arr, obj_arr, obj_eff_arr1, seen_arr, code_arr, door_arr is set
//   expect clear TABLE N | expect not flag TABLE N   ... is not set
//   expect inventory N,N,...          the inventory list, in order
//   expect log "TEXT" [since last]    some log line contains TEXT (since last: one written since the
//                                     previous step began)
//   expect no log "TEXT" [since last] no such line (expect nolog "TEXT" is the same)
//   expect sound NAME                 the sound NAME was played since the previous step began
//   shot NAME                         a screenshot NAME.png in the shots folder (default: under the data folder)
//   restart                           stop and start again on the same data folder
//   back, ad ..., dialog ..., expect opened URL   the device's steps (app/script_device_steps.h)
//   # ...                             a comment (blank lines are skipped too)
//
// Node paths are from the scene root ("Bg1/door1"), as in scene files. Where
// siblings share a name (the slot boxes of the inventory bar), tap and drag
// take the one under which the rest of the path is shown:
// "inventory/Boxes/iBox/6" is the key wherever it sits in the bar.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/backend/headless/headless.h"

struct ScriptStep {
    int line = 0;
    std::string text;
    std::vector<std::string> words;  // the action, then its arguments
};

// Parses a script; false with `error` ("line 3: ...") on the first bad line.
bool parse_script(const std::string& text, std::vector<ScriptStep>& out, std::string* error);

struct ScriptResult {
    bool ok = true;
    int failed_line = 0;
    std::string message;  // "line 7: expected ... found ..."
};

class ScriptPlayer {
public:
    // Makes a fresh program (a new runner with the scene loaded) for each
    // start and restart.
    using StartFn = std::function<std::unique_ptr<lk::HeadlessRunner>()>;

    ScriptPlayer(StartFn start, std::ostream& out);
    ScriptResult run(const std::vector<ScriptStep>& steps);
    lk::HeadlessRunner& runner() { return *runner_; }

    // Step by step, for a caller that chooses each step from what the game
    // shows (latchkey solve's walk): start() makes the program, play() runs
    // one step and says what went wrong, empty when nothing did.
    void start() { begin(); }
    std::string play(const ScriptStep& s);

private:
    // Empty on success, else what went wrong.
    std::string step(const ScriptStep& s);
    // A program start (the first and every restart).
    void begin();
    // Whether a log line from `since` on contains `text`.
    bool logged_since(const std::string& text, std::size_t since) const;

    // Where the log and the sound record stood when the previous step and
    // the current one began (for "since last").
    std::size_t previous_log_mark_ = 0, log_mark_ = 0;
    std::size_t previous_sound_mark_ = 0, sound_mark_ = 0;

    StartFn start_;
    std::ostream& out_;
    std::unique_ptr<lk::HeadlessRunner> runner_;
};
