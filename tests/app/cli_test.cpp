// The program's commands, run as a player or a scene author would.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_path.h"

namespace {

// A code of -1 means that no exit code was obtained: the pipe did not open, or the shell did not
// exit normally.
struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr
};

// Runs the program with `args`, in `cwd` when one is given.
Outcome run(const std::string& args, const std::filesystem::path& cwd = {}) {
    // The command goes through a shell, so `args` is split at spaces and its quotes are honoured:
    // callers pass several arguments in one string, and '' for an empty one. Paths put into `args`
    // unquoted must therefore hold no spaces or shell characters.
    Outcome r;
    // The && keeps the program from running in the wrong folder: if cd fails, the shell's own
    // failure code comes back instead. A path holding a single quote would end the quoting early.
    const std::string in = cwd.empty() ? "" : "cd '" + cwd.string() + "' && ";
    FILE* p = ::popen((in + LATCHKEY_BINARY + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    // A line longer than 4095 characters arrives in several pieces, which the appending joins
    // again.
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    // pclose waits for the command to end and gives a wait status, not an exit code, so it has to
    // be unpacked before it is compared with numbers such as 2 or 3.
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Cli, CheckReportsAGoodSceneAndTheFirstErrorOfABadOne) {
    for (const char* scene : {"/scenes/demo", "/scenes/gallery"}) {
        const Outcome good = run(std::string("check ") + LATCHKEY_SOURCE_DIR + scene);
        EXPECT_EQ(good.code, 0) << good.output;
        EXPECT_NE(good.output.find("ok ("), std::string::npos) << scene;
    }

    const auto dir = test_temp_path("lk_cli_check");
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program is started to read it. The other one-line file writes in these tests
    // rely on the same.
    std::ofstream(dir / "scene.json")
        << R"({"nodes": {"name": "Canvas", "components": [{"type": "Global", "testing": 1}]}})";
    const Outcome bad = run("check " + dir.string());
    // A scene with an error gives 3, which keeps it apart from the 2 that bad arguments give.
    EXPECT_EQ(bad.code, 3);
    // The place is spelled as the node's path, then "components", the component's type and the
    // field, so an author can find the value in the file.
    EXPECT_NE(bad.output.find("/nodes/Canvas/components/Global/testing: expected bool, found integer"),
              std::string::npos)
        << bad.output;
    std::filesystem::remove_all(dir);
}

TEST(Cli, CheckAndHeadlessPlayReportAPictureThatDoesNotDecodeAlike) {
    // Loading reads a picture's size from its header; check must still find data that does not decode, and
    // a headless play, which draws nothing, must report it as a window's first draw does: the same line at
    // the same level. A file of another format (a 16-bit PGM whose pixels are cut short) is refused by its
    // signature before any decoder sees it.
    const auto dir = test_temp_path("lk_cli_check_pictures");
    std::filesystem::create_directories(dir);
    std::ifstream good(LATCHKEY_SOURCE_DIR "/scenes/demo/art/arrow_left.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), {});
    // The first 33 bytes of a PNG are its 8-byte signature and the 25-byte IHDR chunk (length 4,
    // type 4, data 13, checksum 4). The size can still be read, but no pixel data follows.
    std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, 33);
    // At 1000 by 1000 with two bytes a pixel the header promises 2,000,000 bytes, and ten follow.
    std::ofstream(dir / "grey.png", std::ios::binary) << "P5\n1000 1000\n65535\n" << std::string(10, 'x');
    std::ofstream(dir / "scene.json") << R"({"nodes": {"name": "Canvas", "children": [
        {"name": "a", "components": [{"type": "Sprite", "picture": "cut.png"}]},
        {"name": "b", "components": [{"type": "Sprite", "picture": "arrow.png"}]}]}})";
    // The whole picture is the control: it sits in the same scene as the cut one, and its name
    // must not turn up in the play's output.
    std::ofstream(dir / "arrow.png", std::ios::binary) << bytes;
    const std::string cut =
        "/nodes/Canvas/a/components/Sprite/picture: picture file 'cut.png': cannot decode picture: ";
    const Outcome bad = run("check " + dir.string());
    EXPECT_EQ(bad.code, 3) << bad.output;
    const std::size_t at = bad.output.find("error: " + cut);
    // This must stop the test, because the cutting below computes from `at`, which would be npos
    // here.
    ASSERT_NE(at, std::string::npos) << bad.output;
    // Takes the message without its level and newline. "error: " is 7 characters, so with `at` 10
    // and the newline at 90 the text starts at 17 and is 73 long.
    const std::string line = bad.output.substr(at + 7, bad.output.find('\n', at) - at - 7);
    const Outcome play = run("play --headless --frames 3 --data-dir " + (dir / "data").string() + " " + dir.string());
    // A picture that fails to decode does not stop a play: it is logged and the run still ends
    // with 0, where check gives 3 for the same scene.
    EXPECT_EQ(play.code, 0) << play.output;
    EXPECT_NE(play.output.find("[error] " + line + "\n"), std::string::npos) << line << "\n" << play.output;
    EXPECT_EQ(play.output.find("arrow.png"), std::string::npos) << play.output;

    // Opening the file again empties it, so this scene replaces the first one and names only the
    // grey picture.
    std::ofstream(dir / "scene.json")
        << R"({"nodes": {"name": "Canvas", "children": [{"name": "a", "components": [{"type": "Sprite", "picture": "grey.png"}]}]}})";
    const Outcome other = run("check " + dir.string());
    EXPECT_EQ(other.code, 3) << other.output;
    EXPECT_NE(other.output.find("error: /nodes/Canvas/a/components/Sprite/picture: picture file 'grey.png': cannot "
                                "decode picture: not a PNG or JPEG picture"),
              std::string::npos)
        << other.output;
    std::filesystem::remove_all(dir);
}

TEST(Cli, CheckWarnsOfBoardsWhoseAnswerLiesOutsideTheirNodes) {
    const auto dir = test_temp_path("lk_cli_check_boards");
    std::filesystem::create_directories(dir);
    // Built-in values (answers beyond the prepared nodes) next to a board
    // whose scene makes it solvable.
    std::ofstream(dir / "scene.json") << R"({"nodes": {"name": "Canvas", "children": [
      {"name": "v1", "components": [{"type": "backup_Swap_Puzzle1"}], "children": [{"name": "b1"}, {"name": "b2"}]},
      {"name": "v2", "components": [{"type": "move_puzzle1"}]},
      {"name": "v3", "components": [{"type": "backup_empty1", "ans_arr": [2, 1, 3]}],
       "children": [{"name": "b1"}, {"name": "b2"}, {"name": "b3"}]}]}})";
    const Outcome r = run("check " + dir.string());
    // Warnings alone leave the exit code at 0 and the "ok (" line in place.
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("ok ("), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("warning: /nodes/Canvas/v1/components/backup_Swap_Puzzle1: ans_arr entry 1 names slot 12 "
                            "outside the prepared nodes 1 ... 2"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("/nodes/Canvas/v2/components/move_puzzle1: no piece b1, b2, b3"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("move_puzzle1: ans_arr entry 2 names slot 14"), std::string::npos) << r.output;
    // The third board lists slots 2, 1 and 3 and has three children, b1 to b3, so each entry falls
    // within 1 ... 3 and nothing may be said of it.
    EXPECT_EQ(r.output.find("/v3/"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}

TEST(Cli, ComponentsListsTypesFieldsAndMethods) {
    const Outcome r = run("components");
    EXPECT_EQ(r.code, 0);
    // Fields with their kind and default; required ones say so; methods one a line.
    for (const char* line :
         {"Global\n", "  testing: bool = true\n", "  Boxes: node path, required\n",
          "  sounds: list of record {name, clip, volume, pitch, loop} = []\n", "Title\n", "  methods:\n    play_fun",
          "Btn_Move\n", "Rotate_Colour\n", "  rot_mc: node path = none\n", "rot_puzzle\n", "    rot_fun",
          "Find_The_Difference\n", "  total_differences: int = ", "FindSame\n", "count_puzzle\n", "Count_Equal_Swap\n",
          "  left_bg_rot: int = 180\n", "    ItemClicked(node)"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line;
    // Each puzzle kind says whether it waits for its view's clue.
    for (const auto& [kind, rule] :
         {std::pair{"NumberLock\n", "  (a puzzle: it completes, and offers its skip, only once its view's clue"},
          std::pair{"FindSame\n", "  (a puzzle: it completes without a clue)\n"}}) {
        // The search for the remark starts at the kind's name, so remarks of types listed earlier
        // do not count.
        const std::size_t at = r.output.find(kind);
        ASSERT_NE(at, std::string::npos) << kind;
        // Compares the first puzzle remark after the name with the first place the expected
        // wording occurs. A kind with the wrong remark fails even if a later type has the right
        // one, since its own remark comes first.
        EXPECT_EQ(r.output.find("  (a puzzle: ", at), r.output.find(rule, at)) << kind;
    }
}

// latchkey new writes a room an author starts from: it checks clean even
// under --strict, solve proves it winnable and the walkthrough solve writes
// plays to the completion screen. It never writes over a folder in use.
TEST(Cli, NewWritesAWinnableRoomAndNeverOverwrites) {
    const auto dir = test_temp_path("lk_new_room");
    // A failed ASSERT returns before the cleanup at the end, so an earlier run can leave a room
    // behind, and `new` would then refuse the folder.
    std::filesystem::remove_all(dir);
    const std::string room = (dir / "room").string();
    // Neither the room nor its parent exists at this point, so the command has to create both.
    const Outcome made = run("new " + room);
    ASSERT_EQ(made.code, 0) << made.output;
    const Outcome checked = run("check " + room + " --strict");
    EXPECT_EQ(checked.code, 0) << checked.output;
    EXPECT_NE(checked.output.find("0 warnings"), std::string::npos) << checked.output;
    // The walkthrough lies beside the room, not in it. Solve writes it and the play below reads
    // it, so their order matters.
    const std::string script = (dir / "walk.txt").string();
    const Outcome solved = run("solve " + room + " --script " + script);
    EXPECT_EQ(solved.code, 0) << solved.output;
    EXPECT_NE(solved.output.find("room: winnable"), std::string::npos) << solved.output;
    const Outcome played =
        run("play " + room + " --headless --seed 1 --script " + script + " --data-dir " + (dir / "data").string());
    EXPECT_EQ(played.code, 0) << played.output;
    EXPECT_NE(played.output.find("expect active GameComplete"), std::string::npos) << played.output;

    // The same command as before now meets the room it wrote itself, and must refuse it.
    const Outcome again = run("new " + room);
    EXPECT_EQ(again.code, 2) << again.output;
    EXPECT_NE(again.output.find("is not an empty folder"), std::string::npos) << again.output;
    std::ofstream(dir / "file") << "an author's notes";
    // A path that is a plain file is refused like a folder in use, and so is a missing path below.
    EXPECT_EQ(run("new " + (dir / "file").string()).code, 2);
    EXPECT_EQ(run("new").code, 2);
    std::filesystem::remove_all(dir);
}

// latchkey schema describes every component's fields for editors.
TEST(Cli, SchemaListsTheComponentsAndTheirFields) {
    const Outcome schema = run("schema");
    ASSERT_EQ(schema.code, 0) << schema.output;
    for (const char* part : {R"("component_NumberLock": {)", R"("answer": {)", R"("component_HitScript": {)",
                             R"("enum": [)", R"("$ref": "#/$defs/node")"})
        EXPECT_NE(schema.output.find(part), std::string::npos) << part;
    // The command takes no arguments, so an extra one is a usage error.
    EXPECT_EQ(run("schema extra").code, 2);
}

TEST(Cli, ShotsWithoutAShotsFolderGoUnderTheDataFolder) {
    const auto dir = test_temp_path("lk_cli_shots");
    std::filesystem::remove_all(dir);
    // Only the working folder is made beforehand; the data folder and its screenshots folder are
    // left for the program to create.
    std::filesystem::create_directories(dir / "cwd");
    std::ofstream(dir / "script.txt") << "shot first\n";
    // The program starts after a cd into `cwd`, so the script and data paths must be absolute to
    // be found from there.
    const Outcome r = run("play " LATCHKEY_SOURCE_DIR "/scenes/tutorial --headless --seed 1 --script " +
                              (dir / "script.txt").string() + " --data-dir " + (dir / "data").string(),
                          dir / "cwd");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "screenshots" / "first.png")) << r.output;
    // The run starts in this folder, so a screenshots path taken relative to the working folder
    // would show up here.
    EXPECT_FALSE(std::filesystem::exists(dir / "cwd" / "screenshots")) << r.output;
    std::filesystem::remove_all(dir);
}

TEST(Cli, BadArgumentsGetTheUsageAndExitCode2) {
    const std::string folder = LATCHKEY_SOURCE_DIR "/scenes/sample";
    // Each message is matched as the start of what follows "latchkey: ", so an entry may leave out
    // the end of the text. The two large frame counts differ: 2147483648 is one above the largest
    // 32-bit int, while the twenty-digit one does not fit in 64 bits either.
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"", "no command given"},
        {"dance", "unknown command 'dance'"},
        {"play --frames x", "--frames takes a whole number"},
        {"play --frames 2147483648", "--frames takes a whole number from 0 to 2147483647"},
        {"play --frames 99999999999999999999", "--frames takes a whole number"},
        {"play --frames -1", "--frames takes a whole number"},
        {"play --seed -3", "--seed takes a whole number"},
        {"play --platform tv", "--platform takes desktop, phone or browser"},
        {"play --headless --data-dir ''", "--data-dir takes a value, not an empty text"},
        {"play --headless --shots ''", "--shots takes a value, not an empty text"},
        {"play --headless --script " + folder, "--script: script '" + folder + "' is not a regular file"},
        {"check a b", "check takes one scene folder"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.output.find("latchkey: " + c.message), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find("usage: latchkey play"), std::string::npos) << c.args;
    }
    // Asking for help is not an error: it gives 0, unlike the cases above, which print the usage
    // with 2.
    EXPECT_EQ(run("--help").code, 0);
    const Outcome help = run("play --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("docs/scripts.md lists every action"), std::string::npos) << help.output;
}

TEST(Cli, EachGameHasItsOwnDefaultDataFolder) {
    const auto dir = test_temp_path("lk_cli_per_game");
    std::filesystem::remove_all(dir);
    // Writes a one-node scene and returns its folder. `global` is pasted straight after the
    // "testing" value, so it must be empty or begin with a comma for the JSON to stay valid.
    const auto scene = [&](const std::string& name, const std::string& global) {
        std::filesystem::create_directories(dir / name);
        std::ofstream(dir / name / "scene.json")
            << R"({"nodes": {"name": "Canvas", "components": [{"type": "Global", "testing": false)" + global + "}]}}";
        return (dir / name).string();
    };
    const std::string attic = scene("attic", R"(, "game_name": "Attic")");
    // With no game_name the game goes by Tavlo_template_v33, as the paths checked below show, so
    // the save in the shared folder belongs to this scene.
    const std::string plain = scene("plain", "");
    // A save an earlier version left in the shared folder moves into its game's folder.
    const auto shared = dir / "xdg" / "latchkey";
    std::filesystem::create_directories(shared);
    std::ofstream(shared / "Tavlo_template_v33.txt") << "an earlier save";
    // The assignment stands before the command, so it holds for that one process and leaves the
    // test's own environment alone. The space at the end separates the two.
    const std::string env = "XDG_DATA_HOME='" + (dir / "xdg").string() + "' ";
    // Attic runs first, while the other game's save still lies in the shared folder, so it has the
    // chance to take it wrongly; plain then has to move it.
    for (const std::string& s : {attic, plain}) {
        FILE* p = ::popen((env + LATCHKEY_BINARY + " play " + s + " --headless --frames 3 2>&1").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::array<char, 4096> buf{};
        std::string out;
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        // The raw wait status is 0 just when the shell exited normally with code 0, so it needs no
        // unpacking here.
        EXPECT_EQ(::pclose(p), 0) << out;
    }
    EXPECT_TRUE(std::filesystem::exists(shared / "Attic" / "Attic.txt"));
    EXPECT_FALSE(std::filesystem::exists(shared / "Attic" / "Tavlo_template_v33.txt"));
    EXPECT_FALSE(std::filesystem::exists(shared / "Tavlo_template_v33.txt"));
    EXPECT_TRUE(std::filesystem::exists(shared / "Tavlo_template_v33" / "Tavlo_template_v33.txt"));
    // (It does not decode, so the game kept it aside there and started afresh.)
    bool kept = false;
    // The name of the file kept aside is not assumed: the folder's files are searched for the old
    // contents instead.
    for (const auto& e : std::filesystem::directory_iterator(shared / "Tavlo_template_v33")) {
        std::ifstream in(e.path());
        kept = kept || std::string((std::istreambuf_iterator<char>(in)), {}) == "an earlier save";
    }
    EXPECT_TRUE(kept) << "the earlier save moved with its game";
    std::filesystem::remove_all(dir);
}

// Starts the program with `args`; its output goes nowhere.
pid_t spawn(const std::vector<std::string>& args) {
    // Forking directly, without a shell between, makes the returned pid the program's own, so a
    // signal sent to it reaches the program. If fork fails, -1 is returned and the caller must
    // check for it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        // execv wants pointers to non-const char but does not change the texts. They point into
        // `args`, which must stay untouched until the call.
        std::vector<char*> argv{const_cast<char*>(LATCHKEY_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the list by this null. It returns only on failure; _exit then
        // ends the child without running the test program's exit handlers or flushing its copied
        // buffers.
        argv.push_back(nullptr);
        ::execv(LATCHKEY_BINARY, argv.data());
        ::_exit(127);
    }
    return pid;
}

TEST(Cli, EveryRunEndsOnSigtermOrSigint) {
    const auto dir = test_temp_path("lk_cli_signals");
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so the whole script is on disk before a run reads it.
        std::ofstream script(dir / "long.txt");
        // The test needs the script to be still running when the signal comes, hence many long
        // waits.
        for (int i = 0; i < 100; ++i) script << "wait 3600\n";
    }
    const std::string scene = LATCHKEY_SOURCE_DIR "/scenes/sample";
    const std::string data = (dir / "data").string(), shots = (dir / "shots").string();
    const struct {
        int sig;
        std::vector<std::string> args;
    } cases[] = {
        {SIGTERM, {"play", scene, "--headless", "--data-dir", data}},
        {SIGTERM,
         {"play", scene, "--headless", "--data-dir", data, "--shots", shots, "--script", (dir / "long.txt").string()}},
        {SIGINT, {"play", scene, "--headless", "--data-dir", data, "--script", (dir / "long.txt").string()}},
    };
    for (const auto& c : cases) {
        // The three cases have 5, 9 and 7 arguments, so the count in a failure message tells which
        // one it was.
        SCOPED_TRACE(c.args.size());
        const pid_t pid = spawn(c.args);
        // This check must come before the kill: with a pid of -1 from a failed fork, kill would
        // signal every process the user may signal.
        ASSERT_GT(pid, 0);
        // Whenever the signal comes once the program listens, the run ends by it.
        ASSERT_TRUE(wait_until_catching(pid, LATCHKEY_BINARY, c.sig)) << "ended before it listened";
        ::kill(pid, c.sig);
        const int status = wait_until_ended(pid);
        // Ended by the program itself (not by the signal's default action), with the shell's code for it.
        ASSERT_TRUE(WIFEXITED(status));
        // SIGTERM is 15 and SIGINT is 2, so the expected codes are 143 and 130.
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.sig);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
