// The scripted player's steps for the device services: the back key, the
// simulated advertisements, the dialogs and the links the game opened.
//
//   back                              the back key (escape)
//   ad expect shown "SLOT"            the advertisement of that slot is up now
//   ad finish | ad close              the player watches it to the end | closes it now
//   dialog expect "TITLE"             the newest open dialog has that title
//   dialog press "LABEL"              presses its button with that label ("" for an empty one)
//   expect opened URL                 the game has opened that link
#pragma once

#include <string>
#include <vector>

namespace lk {
class HeadlessRunner;
}

// Whether the words are one of these steps.
bool is_device_step(const std::vector<std::string>& words);
// "" when the step is well formed, else what it takes.
std::string check_device_step(const std::vector<std::string>& words);
// Runs it; "" on success, else what went wrong.
std::string run_device_step(lk::HeadlessRunner& runner, const std::vector<std::string>& words);
