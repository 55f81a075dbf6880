// What a run does to the game other than through input: a component's
// method called directly (the monkey starts play from its title so), a
// dialog answered, an advertisement ended (a script's device steps). Made
// through here, it goes into the run's record and a replay makes it again.
#pragma once

#include <functional>
#include <string>

namespace lk {
class HeadlessRunner;
class World;
}  // namespace lk

// The world's listener for these, set while the run is recorded: it hears
// each as a record line's kind and words after the frame ("call", "Title
// play_fun Title"), before it is made.
struct OutsideCalls {
    std::function<void(const std::string& kind, const std::string& words)> heard;
};

// Calls the method `method` (one without an argument) of the first `type`
// component of the node at `path` from the scene root. False when there is
// no such node, component or method.
bool call_from_outside(lk::World& world, const std::string& path, const std::string& type, const std::string& method);

// The player presses button `index` of the newest dialog (the headless
// service's or an engine-drawn one). False when no dialog takes it.
bool answer_dialog_from_outside(lk::World& world, int index);

// The player ends the advertisement shown: watched to the end, or closed.
// False when none is shown.
bool end_ad_from_outside(lk::HeadlessRunner& runner, bool watched_to_end);
