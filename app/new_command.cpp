/*
 * Writes the built-in starter room into a folder that is missing or empty, then prints the
 * commands to try on it. The target is checked before anything is written, and the first file that
 * fails ends the command, leaving the earlier ones in place.
 */
#include "app/new_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int run_new_command(const std::vector<std::string>& args, const std::string& /*default_scene_dir*/) {
    // A leading dash is refused so that a mistyped option does not become a folder name.
    if (args.size() != 2 || args[1].empty() || args[1][0] == '-') {
        std::fprintf(stderr, "latchkey: new takes one folder to write the room in\n");
        return 2;
    }
    const std::filesystem::path dir = args[1];
    std::error_code ec;
    // An author's work is never written over.
    if (std::filesystem::exists(dir, ec) &&
        !(std::filesystem::is_directory(dir, ec) && std::filesystem::is_empty(dir, ec))) {
        std::fprintf(stderr, "latchkey: %s exists and is not an empty folder; new writes only into a fresh one\n",
                     dir.string().c_str());
        return 2;
    }
    for (const NewRoomFile& f : new_room_files()) {
        const std::filesystem::path path = dir / std::string(f.path);
        std::filesystem::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary);
        out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
        // Flushing first pushes buffered bytes out, so this one test catches a failed open, write
        // or flush, and also a parent folder that could not be made, whose ec is not looked at.
        if (!out.flush()) {
            std::fprintf(stderr, "latchkey: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    std::printf(
        "wrote a room to start from in %s\n"
        "  latchkey check %s --strict   (no errors, no warnings)\n"
        "  latchkey solve %s            (winnable: the walk reaches the completion screen)\n"
        "  latchkey play %s\n",
        dir.string().c_str(), dir.string().c_str(), dir.string().c_str(), dir.string().c_str());
    return 0;
}
