// latchkey play --record and latchkey replay: a script's run and a monkey's
// replay to the same state, log and saves; a record cut short replays up to
// its end; a tampered one names the frame where the runs part.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "tests/support/run_latchkey.h"
#include "tests/support/temp_path.h"

namespace {

// Records runs of the latchkey program and feeds the records to its replay command, then compares
// what the two printed and saved. Most tests end both runs with --state-hash, whose last line
// stands for the final game state, so one string comparison covers it. The fixture gives each test
// an emptied folder for scripts, records and save data, and a record must be written by a
// successful play before it is read, cut or altered. The later tests damage a record or pass
// something else, and check the exit code and the message.
ProgramRun latchkey(const std::string& args) { return run_latchkey(args); }

// Binary mode keeps the bytes as they are, which the save comparison and the cutting by offset
// rely on. A file that cannot be opened gives an empty string, so a search for a record line in it
// fails.
std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's own log lines ("[info] ..."), without the script's steps and
// the lines only a replay or a script writes.
std::string game_log(const std::string& output) {
    // A prefix counts only at the very start of a line, so the state hash line and other plain
    // output drop out. Each kept line gets its own newline, whether or not the output ended with
    // one.
    std::istringstream in(output);
    std::string out, l;
    while (std::getline(in, l))
        if (l.rfind("[info]", 0) == 0 || l.rfind("[warning]", 0) == 0 || l.rfind("[error]", 0) == 0)
            if (l.find("replayed ") == std::string::npos && l.find(" wrote ") == std::string::npos) out += l + "\n";
    return out;
}

class Replay : public ::testing::Test {
protected:
    // Cleared here as well as in the destructor, because a run that was killed never reached its
    // cleanup and an old save would change how the next game starts.
    Replay() : dir_(test_temp_path("lk_replay")) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~Replay() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The tutorial's keypad opened, a wheel turned, closed, and the game
    // restarted from its save.
    ProgramRun record_script(const std::string& record, const std::string& data) {
        // The stream is a temporary, closed at the end of this statement, so the script is
        // complete on disk before the program below opens it.
        std::ofstream(dir_ / "script.txt") << "tap Title/Play_Page/Play\nwait 0.5\ntap Bg1/lock1\nwait 0.5\n"
                                              "tap zoom_container/zoom1/lock/w1\nwait 0.5\n"
                                              "tap zoom_container/zoom_close\nwait 0.5\nrestart\nwait 1\n";
        // The data folder comes from the caller: a fresh one starts a new game, and one used
        // before makes the run start on the earlier save.
        return latchkey("play " LATCHKEY_SOURCE_DIR
                        "/scenes/tutorial --headless --seed 1 --state-hash --hitches 3"
                        " --script " +
                        path("script.txt") + " --data-dir " + data + " --record " + record);
    }

    std::filesystem::path dir_;
};

TEST_F(Replay, AScriptRunReplaysToTheSameStateLogAndSaves) {
    const ProgramRun played = record_script(path("run.record"), path("played"));
    ASSERT_EQ(played.code, 0) << played.output;
    // Asserted before the hashes are compared, since two runs that both ended with some other
    // equal line would otherwise pass as the same state.
    ASSERT_EQ(played.last_line().rfind("state hash ", 0), 0u) << played.output;
    const std::string record = read(path("run.record"));
    // The first and the last match lie at different places only when there are at least two. With
    // one match, or none, both searches give the same value and the check fails.
    EXPECT_NE(record.find("\nstart\n"), record.rfind("\nstart\n")) << "the restart is a second start";
    EXPECT_NE(record.find("\nend "), std::string::npos);

    // The replay saves into a folder of its own, so its files can be set against those of the
    // played run.
    const ProgramRun replayed = latchkey("replay " + path("run.record") + " --state-hash --data-dir " + path("again"));
    ASSERT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_EQ(replayed.last_line(), played.last_line());
    EXPECT_EQ(game_log(replayed.output), game_log(played.output));
    for (const auto& save : std::filesystem::directory_iterator(path("played")))
        if (save.is_regular_file())
            EXPECT_EQ(read(save.path()), read(path("again") / save.path().filename())) << save.path();
}

TEST_F(Replay, APhoneScriptsDialogAnswersAndAdvertisementsReplay) {
    const std::string demo = LATCHKEY_SOURCE_DIR "/scenes/demo";
    const ProgramRun played = latchkey("play " + demo + " --headless --seed 1 --platform phone --settings " + demo +
                                       "/phone.settings.json --script " + demo + "/phone.txt --state-hash --data-dir " +
                                       path("played") + " --record " + path("phone.record"));
    ASSERT_EQ(played.code, 0) << played.output;
    const std::string record = read(path("phone.record"));
    EXPECT_NE(record.find("\ndialog "), std::string::npos);
    EXPECT_NE(record.find("\nad "), std::string::npos);
    // Platform, settings and script are not repeated on this command line, so what the replay
    // needs of them has to come by way of the record.
    const ProgramRun replayed = latchkey("replay " + path("phone.record") + " --state-hash");
    ASSERT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_EQ(replayed.last_line(), played.last_line());
}

TEST_F(Replay, ARunOnAnEarlierSaveReplaysFromThatSave) {
    // Run only for the save it leaves in the data folder; its record is not used again.
    ASSERT_EQ(record_script(path("first.record"), path("played")).code, 0);
    // The second run starts from the first one's save, which the record carries.
    const ProgramRun played = record_script(path("second.record"), path("played"));
    ASSERT_EQ(played.code, 0) << played.output;
    EXPECT_NE(read(path("second.record")).find("\nfile "), std::string::npos);
    // The played data folder is not named here, because by now it holds the second run's saves and
    // no longer the state that run started from.
    const ProgramRun replayed = latchkey("replay " + path("second.record") + " --state-hash");
    ASSERT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_EQ(replayed.last_line(), played.last_line());
}

TEST_F(Replay, AMonkeyRunReplaysToTheSameState) {
    const ProgramRun played = latchkey("play " LATCHKEY_SOURCE_DIR
                                       "/scenes/demo --monkey 150 --seed 11 --state-hash"
                                       " --record " +
                                       path("monkey.record"));
    ASSERT_EQ(played.code, 0) << played.output;
    const std::string record = read(path("monkey.record"));
    EXPECT_NE(record.find("\ncall "), std::string::npos) << "the title's play is in the record";
    const ProgramRun replayed = latchkey("replay " + path("monkey.record") + " --state-hash");
    ASSERT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_EQ(replayed.last_line(), played.last_line());
}

TEST_F(Replay, AMonkeyRunThatFailsPrintsItsReplayAndKeepsTheRecord) {
    // No Title to start play from: the monkey's first promise breaks.
    std::filesystem::create_directories(dir_ / "scene");
    std::ofstream(dir_ / "scene" / "scene.json") << R"({"nodes": {"name": "Canvas"}})";
    const ProgramRun played = latchkey("play " + path("scene") + " --monkey 5 --seed 2");
    EXPECT_EQ(played.code, 1) << played.output;
    const std::string prefix = "replay it: latchkey replay ";
    // Must hold before the next line, as substr throws when the line is shorter than the prefix.
    // What follows the prefix is the path of the record.
    ASSERT_EQ(played.last_line().rfind(prefix, 0), 0u) << played.output;
    const std::string record = played.last_line().substr(prefix.size());
    const ProgramRun replayed = latchkey("replay " + record);
    // The played run failed with 1, yet its replay gives 0: replay answers whether the run matches
    // its record, not whether the monkey was content.
    EXPECT_EQ(replayed.code, 0) << replayed.output;
    // No --record was given, so the program chose this path itself and the fixture's cleanup
    // cannot be relied on to remove it.
    std::filesystem::remove(record);
}

TEST_F(Replay, ARecordCutShortReplaysUpToWhereItEnds) {
    ASSERT_EQ(record_script(path("run.record"), path("played")).code, 0);
    const std::string record = read(path("run.record"));
    // Cut in the middle of a line, as a crash might leave it.
    const std::size_t hash_at = record.find("\nhash 60 ");
    ASSERT_NE(hash_at, std::string::npos);
    // The offset is that of the newline, and the searched text is 9 characters long, so 11
    // characters keep the line up to "hash 60 " and two characters of the hash itself.
    std::ofstream(path("cut.record"), std::ios::binary) << record.substr(0, hash_at + 11);
    const ProgramRun replayed = latchkey("replay " + path("cut.record") + " --state-hash");
    EXPECT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("replay: the record ends at frame 60 of start 1 without its end"), std::string::npos)
        << replayed.output;
    EXPECT_EQ(replayed.last_line().rfind("state hash ", 0), 0u) << replayed.output;
}

TEST_F(Replay, ATamperedRecordNamesTheFrameWhereTheRunsPart) {
    ASSERT_EQ(record_script(path("run.record"), path("played")).code, 0);
    const std::string record = read(path("run.record"));
    const struct {
        const char* what;
        std::string from, to;
        std::string message;
    } cases[] = {
        {"a hash changed", "\nhash 60 ", "\nhash 60 0", "at frame 60 of start 1: hash "},
        // The keypad's tap lands beside it: nothing opens, and the next hash tells.
        {"a tap moved", " 640 380\n", " 10 10\n", "at frame 60 of start 1: hash "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case alters a new copy, so the changes do not add up. Only the first match is
        // replaced: the first case puts an extra 0 in front of the recorded hash, the second sends
        // the tap from 640 380 to 10 10.
        std::string tampered = record;
        const std::size_t at = tampered.find(c.from);
        ASSERT_NE(at, std::string::npos);
        tampered.replace(at, c.from.size(), c.to);
        std::ofstream(path("tampered.record"), std::ios::binary) << tampered;
        const ProgramRun replayed = latchkey("replay " + path("tampered.record"));
        EXPECT_EQ(replayed.code, 1) << replayed.output;
        EXPECT_NE(replayed.output.find("replay: the state parts from the record " + c.message), std::string::npos)
            << replayed.output;
    }
}

TEST_F(Replay, WhatIsNoRecordIsAnArgumentError) {
    // A valid script line, but not the header a record has to begin with.
    std::ofstream(path("not.record")) << "tap Title/Play_Page/Play\n";
    const struct {
        std::string args, message;
    } cases[] = {
        {"replay " + path("not.record"), "does not begin with 'latchkey-record 1'"},
        {"replay " + path("missing.record"), "replay: "},
        {"replay", "replay takes a record file"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = latchkey(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace
