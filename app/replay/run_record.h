// The record of a run: what it took from outside, so that `latchkey replay`
// plays it again exactly. A text file of one line per thing, written and
// flushed as the run goes, so that a run that crashed leaves what it had:
//
//   latchkey-record 1
//   scene scenes/demo           the scene folder
//   platform desktop
//   seed 7                      the random source's seed
//   mode script                 script, monkey, headless or window
//   settings 41                 the build's settings: 41 bytes on the next line
//   file save.json 130          a file of the data folder at the start (130 bytes)
//   start                       a program start (a resume starts another)
//   dt 0.0166666675             the length of the frames that follow
//   frames 58                   that many frames stepped
//   down 61 640 360             an input event and the frame that takes it:
//   move, up (the same), leave 61, back 61, screen 61 1280 720 (its size in pixels)
//   call 3 Title play_fun Title a method called directly (app/replay/outside_call.h),
//   dialog 90 1, ad 95 finish   a dialog's button pressed, the ad shown ended (or close)
//   hash 120 1f0c...            the state hash after that frame (every 60 frames)
//   end 1f0c...                 the state hash the run ended in
//
// docs/replay.md shows one and how to replay it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/math.h"

namespace lk {
class World;
}

inline constexpr const char* kRecordMagic = "latchkey-record 1";
// Frames between two state hashes in the record.
inline constexpr std::uint64_t kRecordHashEvery = 60;

// What the header of a record says about its run.
struct RecordedRun {
    std::string scene, platform, mode;
    std::uint64_t seed = 0;
    double frame_rate = 60;
    bool hitches = false;
    std::uint64_t hitch_seed = 0;
    std::string settings_file;  // empty: none
    std::string data_dir;       // its files are the saves the run starts from
};

class RunRecorder;
// Opens `file` for `run` and writes its header; false, with `why`, when the
// file cannot be written or the settings read.
bool open_record(RunRecorder& recorder, const std::string& file, const RecordedRun& run, std::string* why);

class RunRecorder {
public:
    // Opens (truncates) `file`; false, with `why`, when it cannot.
    bool open(const std::string& file, std::string* why);
    ~RunRecorder();
    bool is_open() const { return out_ != nullptr; }
    const std::string& file() const { return file_; }

    // The header, before the first start.
    void header(const std::string& key, const std::string& value);
    // A block of bytes under `key` ("settings", "file NAME").
    void block(const std::string& key, const std::string& bytes);
    // Every file directly in `folder` (the saves a run starts from).
    void data_folder(const std::string& folder);

    // A program start on `world`: records its frames and input from now on,
    // until the next start or end().
    void start(lk::World& world);
    // The state hash the run ended in; nothing more is written.
    void end();

private:
    void line(const std::string& text);
    void flush_frames();
    void on_frame(lk::World& world);
    // The screen's size, when it changed, as that of `frame`.
    void note_screen(lk::World& world, std::uint64_t frame);

    std::FILE* out_ = nullptr;
    std::string file_;
    lk::World* world_ = nullptr;
    int start_serial_ = 0;  // systems of an earlier start no longer write
    float dt_ = -1;
    std::uint64_t pending_frames_ = 0;
    lk::Vec2 screen_{-1, -1};  // the screen size last written
};
