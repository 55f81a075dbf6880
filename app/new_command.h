// latchkey new DIR: writes a room to start from (a title, one wall, a keypad
// puzzle, the item it shows, the target the item goes in and the completion
// screen), which passes `latchkey check --strict` and `latchkey solve`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct NewRoomFile {
    std::string_view path;  // inside the room's folder
    std::string_view bytes;
};

// The starter room's files, built into the program from app/new_room/.
const std::vector<NewRoomFile>& new_room_files();

// args[0] is "new". Exit 0 written, 2 bad arguments or a folder that is not
// empty, 1 a file that could not be written.
int run_new_command(const std::vector<std::string>& args, const std::string& default_scene_dir);
