// The monkey player: `latchkey play --monkey N --seed S` plays N random taps
// and drags (now and then quitting and resuming) on a headless game, checks
// the inventory's promises after every frame (items unique, the column in
// step with inv_arr, no item picture left away from its slot; a resume
// brings back the inventory as saved), and at the end that a known good tap
// still acts. The same seed plays the same game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_input.h"

// A fresh folder under the system's temporary folder; empty with `why` on failure.
std::string make_monkey_data_dir(std::string* why);

class MonkeyPlayer {
public:
    // Makes a fresh program (a new runner with the scene loaded) on the same
    // data folder for the first start and every restart.
    using StartFn = std::function<std::unique_ptr<lk::HeadlessRunner>()>;

    MonkeyPlayer(StartFn start, std::uint64_t seed, std::ostream& out);
    // True when every promise held; reports either way on `out` (false
    // without a report when SIGINT or SIGTERM stopped it).
    bool run(long actions);
    // The program the run ended in.
    lk::HeadlessRunner& runner() { return *runner_; }

private:
    void begin(bool resume);
    void act();
    void tap_somewhere();
    void drag_somewhere();
    void wait(double seconds);
    // A tap that must act on a settled game: closes whatever is open, then
    // moves to another background (or opens a hotspot's view). Empty when
    // it acted, else why not.
    std::string known_good_tap();
    bool failed(const std::string& what);
    void note_progress();
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

    StartFn start_;
    std::uint64_t seed_;
    std::ostream& out_;
    std::mt19937_64 rng_;
    std::unique_ptr<lk::HeadlessRunner> runner_;
    std::unique_ptr<lk::ScriptedPointer> pointer_;
    long action_ = 0;
    std::string doing_ = "start";
    std::string fault_;
    long taps_ = 0, drags_ = 0, restarts_ = 0;
    // The furthest the game got: objects collected, doors opened, views
    // solved, drop slots filled; and how often it was completed.
    int most_objects_ = 0, most_doors_ = 0, most_views_ = 0, most_slots_ = 0, completions_ = 0;
    bool completion_shown_ = false;
    std::uint64_t frames_ = 0;
};
