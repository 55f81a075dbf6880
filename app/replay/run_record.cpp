/*
 * Writes a run's header, saves, inputs and frame counts to a text record while the run goes on.
 * open_record reads the settings, opens the file and writes the header; start then hooks a world's
 * end of frame, its outside calls and its input, and those callbacks all write through line. Quiet
 * frames are merely counted, so code that writes a line once frames are running calls flush_frames
 * first, or the event would stand ahead of frames that came before it. Each start raises a serial
 * number that silences the callbacks of the one before.
 */
#include "app/replay/run_record.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/replay/outside_call.h"
#include "app/state_hash.h"
#include "platform/base/files.h"
#include "platform/draw/camera.h"
#include "platform/input/input.h"
#include "platform/scene/world.h"

namespace {

// Nine digits bring a float back exactly.
std::string exact(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Padded to 16 digits, so 255 becomes 00000000000000ff and the hashes in a record share one width.
std::string hex(std::uint64_t h) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

const char* pushed_name(lk::Input::Pushed kind) {
    switch (kind) {
        case lk::Input::Pushed::down: return "down";
        case lk::Input::Pushed::up: return "up";
        case lk::Input::Pushed::move: return "move";
        case lk::Input::Pushed::leave: return "leave";
        case lk::Input::Pushed::back: return "back";
    }
    return "";
}

}  // namespace

// The settings are read before the recorder opens its file, because opening truncates it: when
// they cannot be read, an earlier record of that name stays as it was. An empty settings file
// writes no settings line, just as if there were none.
bool open_record(RunRecorder& recorder, const std::string& file, const RecordedRun& run, std::string* why) {
    std::string settings;
    if (!run.settings_file.empty()) {
        const lk::FileResult<lk::Bytes> text = lk::read_whole_file(run.settings_file, lk::kSettingsFile);
        if (!text.value) {
            if (why) *why = text.error;
            return false;
        }
        settings.assign(text.value->begin(), text.value->end());
    }
    if (!recorder.open(file, why)) return false;
    recorder.header("scene", run.scene);
    recorder.header("platform", run.platform);
    recorder.header("seed", std::to_string(run.seed));
    recorder.header("mode", run.mode);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", run.frame_rate);
    recorder.header("frame-rate", rate);
    if (run.hitches) recorder.header("hitches", std::to_string(run.hitch_seed));
    if (!settings.empty()) recorder.block("settings", settings);
    if (!run.data_dir.empty()) recorder.data_folder(run.data_dir);
    return true;
}

bool RunRecorder::open(const std::string& file, std::string* why) {
    // Binary mode keeps newlines untranslated, so the byte counts that block writes stay true on
    // every platform.
    out_ = std::fopen(file.c_str(), "wb");
    if (!out_) {
        if (why) *why = file + ": " + std::strerror(errno);
        return false;
    }
    file_ = file;
    line(kRecordMagic);
    return true;
}

// Without a call to end, the pending frames are still written but no end line is. After end, out_
// is null and there is nothing left to close.
RunRecorder::~RunRecorder() {
    if (!out_) return;
    flush_frames();
    std::fclose(out_);
}

void RunRecorder::line(const std::string& text) {
    if (!out_) return;
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void RunRecorder::header(const std::string& key, const std::string& value) { line(key + " " + value); }

void RunRecorder::block(const std::string& key, const std::string& bytes) {
    // The count leaves out the newline added after the bytes: "settings 41" is followed by 41
    // bytes and then one newline.
    line(key + " " + std::to_string(bytes.size()));
    if (!out_) return;
    // Saves are binary: written whole, NULs and newlines included.
    std::fwrite(bytes.data(), 1, bytes.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void RunRecorder::data_folder(const std::string& folder) {
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives an empty loop and no
    // file lines. The order of the entries is whatever the file system yields.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Only plain names fit on the line; an earlier run's record is no save.
        if (!entry.is_regular_file(ec) || name.find_first_of(" \n") != std::string::npos ||
            entry.path().extension() == ".record")
            continue;
        const lk::FileResult<lk::Bytes> bytes = lk::read_whole_file(entry.path().string(), lk::kSaveFile);
        if (bytes.value) block("file " + name, std::string(bytes.value->begin(), bytes.value->end()));
    }
}

void RunRecorder::flush_frames() {
    // Frames are counted in memory and written as one line; with none pending nothing is written,
    // so callers may flush freely.
    if (pending_frames_ == 0) return;
    line("frames " + std::to_string(pending_frames_));
    pending_frames_ = 0;
}

void RunRecorder::start(lk::World& world) {
    flush_frames();
    world_ = &world;
    // The callbacks below keep this number and do nothing once start_serial_ has moved on. They
    // read it through this, so the recorder must outlive the stepping and input of a world it was
    // started on.
    const int serial = ++start_serial_;
    // No real frame length is negative, so the first frame of each start writes its dt line.
    dt_ = -1;
    line("start");
    world.add_system(lk::SystemPhase::end_of_frame, [this, serial](lk::World& w, float) {
        if (serial == start_serial_) on_frame(w);
    });
    auto calls = std::make_shared<OutsideCalls>();
    calls->heard = [this, serial, &world](const std::string& kind, const std::string& words) {
        if (serial != start_serial_) return;
        // Something that arrives between frames belongs to the next one: after frame 60 it is
        // written with 61.
        flush_frames();
        line(kind + " " + std::to_string(world.frame() + 1) + " " + words);
    };
    world.set_service(calls);
    if (lk::Input* input = lk::input_service(world))
        input->set_push_observer([this, serial, &world](lk::Input::Pushed kind, lk::Vec2 at) {
            if (serial != start_serial_) return;
            flush_frames();
            std::string text = std::string(pushed_name(kind)) + " " + std::to_string(world.frame() + 1);
            // Leave and back have no position, so their lines end at the frame number.
            if (kind != lk::Input::Pushed::leave && kind != lk::Input::Pushed::back)
                text += " " + exact(at.x) + " " + exact(at.y);
            line(text);
        });
    // The screen the backend set up before the record began (a window's size).
    screen_ = {-1, -1};
    note_screen(world, world.frame() + 1);
}

// Writes nothing when the size equals the last one written. The {-1, -1} set by start makes the
// first real size count as a change.
void RunRecorder::note_screen(lk::World& world, std::uint64_t frame) {
    const lk::CameraService* cameras = world.service<lk::CameraService>();
    if (!cameras || (cameras->screen_size().x == screen_.x && cameras->screen_size().y == screen_.y)) return;
    screen_ = cameras->screen_size();
    flush_frames();
    line("screen " + std::to_string(frame) + " " + exact(screen_.x) + " " + exact(screen_.y));
}

void RunRecorder::on_frame(lk::World& world) {
    // A size set between frames (a window resized) is seen at the end of
    // the frame that had it: it is written as that frame's.
    note_screen(world, world.frame());
    // The dt line has to precede the count of the frames it applies to, so the earlier frames are
    // flushed under the old length and this frame is counted afterwards.
    if (world.delta_time() != dt_) {
        flush_frames();
        dt_ = world.delta_time();
        line("dt " + exact(dt_));
    }
    ++pending_frames_;
    // This frame is already counted, so the flush puts it ahead of the hash taken after it.
    if (world.frame() % kRecordHashEvery == 0) {
        flush_frames();
        line("hash " + std::to_string(world.frame()) + " " + hex(state_hash(world)));
    }
}

// The world of the last start must still be alive, as its final state is hashed here. Raising the
// serial stops its callbacks, and the null out_ makes a second call, or the destructor, do
// nothing.
void RunRecorder::end() {
    if (!out_ || !world_) return;
    flush_frames();
    line("end " + hex(state_hash(*world_)));
    ++start_serial_;
    std::fclose(out_);
    out_ = nullptr;
}
