/*
 * Replays a recorded run in a headless runner and compares the game's state hashes with the
 * recorded ones. The whole record is read into memory, and a single reader passes over it once:
 * the header up to its first start line, then the body. Body lines set the frame time, step
 * frames, push input, make outside calls or check a hash, strictly in the order they stand. A
 * further start line builds a new runner on the same data folder. The replay stops at the first
 * hash that differs or the first line it cannot use.
 */
#include "app/replay/replay_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include "app/cli.h"
#include "app/game_data_dir.h"
#include "app/game_registry.h"
#include "app/monkey.h"
#include "app/replay/outside_call.h"
#include "app/replay/run_record.h"
#include "app/state_hash.h"
#include "platform/backend/headless/headless.h"
#include "platform/backend/headless/headless_device_services.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/settings.h"
#include "platform/base/stop_signal.h"
#include "platform/draw/draw_model.h"
#include "platform/input/input.h"
#include "platform/scene/scene_loader.h"

namespace {

inline constexpr lk::FileKind kRecordFile{"record", std::size_t{64} << 20};

struct ReplayOptions {
    std::string file, scene_dir, data_dir;
    bool state_hash = false;
};

// Reads a record line by line; a last line without its newline is what a
// crash cut off, and is not read.
class RecordReader {
public:
    explicit RecordReader(std::string text) : text_(std::move(text)) {}
    // The next line, or nothing at the end.
    std::optional<std::string_view> line() {
        const std::size_t nl = text_.find('\n', at_);
        if (nl == std::string::npos) return std::nullopt;
        // The view points into text_, so a line is good only while the reader lives and text_
        // stays unchanged.
        const std::string_view l(text_.data() + at_, nl - at_);
        at_ = nl + 1;
        ++line_no_;
        return l;
    }
    // `n` bytes and their newline, or nothing when the record ends first.
    std::optional<std::string> bytes(std::size_t n) {
        if (text_.size() - at_ < n + 1 || text_[at_ + n] != '\n') return std::nullopt;
        std::string b = text_.substr(at_, n);
        at_ += n + 1;
        // Keeps line numbers right for error messages after a block of raw bytes: a block "a\nb"
        // holds one newline and is closed by another, so it counts as two lines.
        line_no_ += 1 + static_cast<int>(std::count(b.begin(), b.end(), '\n'));
        return b;
    }
    int line_no() const { return line_no_; }

private:
    std::string text_;
    std::size_t at_ = 0;
    int line_no_ = 0;
};

// Splits at spaces and drops empty pieces: "up  3" gives "up" and "3", and an empty line gives no
// words, which the callers refuse.
std::vector<std::string> words(std::string_view l) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < l.size()) {
        const std::size_t sp = l.find(' ', i);
        const std::size_t e = sp == std::string_view::npos ? l.size() : sp;
        if (e > i) out.emplace_back(l.substr(i, e - i));
        i = e + 1;
    }
    return out;
}

bool to_number(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        // The whole word must be the number: "1.5x" uses 3 of its 4 characters and is refused. An
        // empty word or one out of range makes stod throw.
        return used == s.size();
    } catch (...) {
        return false;
    }
}

bool to_count(const std::string& s, std::uint64_t& out) {
    // Digits are checked first because stoull would take "-1" and wrap it to a huge value. A count
    // too big for 64 bits throws and is refused, leaving `out` as it was.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    try {
        out = std::stoull(s);
        return true;
    } catch (...) {
        return false;
    }
}

// Sixteen lower-case digits with leading zeros, so 255 becomes 00000000000000ff. Hashes are
// compared as text in this form, so the padding and case matter.
std::string hex(std::uint64_t h) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// What the header says about the run.
struct RecordHeader {
    // The defaults here stand when the header has no such line. An absent mode stays empty and so
    // counts as neither "window" nor "script".
    std::string scene, platform = "desktop", mode;
    std::uint64_t seed = 1;
    double frame_rate = 60;
    std::string settings;
    std::vector<std::pair<std::string, std::string>> files;
};

// One replay of one record. It keeps references to the options and the reader, which must outlive
// it, and run() uses the reader up, so it can be called only once.
class Replay {
public:
    Replay(const ReplayOptions& o, RecordReader& in) : o_(o), in_(in) {}

    int run() {
        // The header, settings and platform are checked before a temporary folder is made, so
        // these early returns have nothing to remove.
        if (const std::optional<int> rc = read_header()) return *rc;
        register_all_components(lk::component_registry());
        lk::Settings settings;
        std::string why;
        if (!header_.settings.empty() && !settings.load_text(header_.settings, &why))
            return bad("its settings do not load (" + why + ")");
        const std::optional<lk::PlatformKind> platform = lk::parse_platform(header_.platform);
        if (!platform) return bad("no such platform '" + header_.platform + "'");
        std::string temporary;
        std::string data_dir = o_.data_dir;
        if (data_dir.empty()) {
            // `temporary` is set only for a folder made here; the removal at the end therefore
            // never touches one given with --data-dir.
            temporary = data_dir = make_monkey_data_dir(&why);
            if (data_dir.empty()) {
                std::fprintf(stderr, "latchkey: no temporary folder for the replay's saves (%s)\n", why.c_str());
                return kExitFailed;
            }
        }
        // The lambda brings its early returns and a scene error to one way out, past the removal
        // of the temporary folder. The claim is local to it, so it is gone before that removal.
        const int rc = [&] {
            const auto claim = claim_data_dir(data_dir);
            if (!claim) return kExitFailed;
            if (!write_files(data_dir)) return kExitFailed;
            options_.platform = *platform;
            options_.seed = header_.seed;
            options_.data_dir = data_dir;
            options_.frame_rate = header_.frame_rate;
            options_.check_drawn_pictures = header_.mode != "window";
            settings_ = settings;
            try {
                return play();
            } catch (const lk::SceneError& e) {
                std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", scene().c_str(), e.what());
                return kExitBadScene;
            }
        }();
        if (!temporary.empty()) std::filesystem::remove_all(temporary);
        return rc;
    }

private:
    const std::string& scene() const { return o_.scene_dir.empty() ? header_.scene : o_.scene_dir; }

    int bad(const std::string& what) const {
        std::fprintf(stderr, "latchkey: %s is no record the replay can play: %s\n", o_.file.c_str(), what.c_str());
        return kExitUsage;
    }
    int bad_line(const std::string& what) const { return bad("line " + std::to_string(in_.line_no()) + ": " + what); }

    // Returns nothing when the header is good and an exit code otherwise. It consumes the first
    // start line, which is why play() begins with a start of its own.
    std::optional<int> read_header() {
        const auto first = in_.line();
        if (!first || *first != kRecordMagic) return bad("it does not begin with '" + std::string(kRecordMagic) + "'");
        while (const auto l = in_.line()) {
            const std::vector<std::string> w = words(*l);
            if (w.empty()) return bad_line("an empty line");
            if (w[0] == "start") return std::nullopt;
            std::uint64_t n = 0;
            // The number readers store their value inside the condition, hence the bare continue.
            // A bad number makes the condition false, and the line falls through to the error at
            // the end of the chain.
            if (w.size() == 2 && w[0] == "scene") header_.scene = w[1];
            else if (w.size() == 2 && w[0] == "platform") header_.platform = w[1];
            else if (w.size() == 2 && w[0] == "mode") header_.mode = w[1];
            else if (w.size() == 2 && w[0] == "seed" && to_count(w[1], header_.seed)) continue;
            else if (w.size() == 2 && w[0] == "frame-rate" && to_number(w[1], header_.frame_rate)) continue;
            else if ((w.size() == 2 && w[0] == "settings" && to_count(w[1], n)) ||
                     (w.size() == 3 && w[0] == "file" && to_count(w[2], n))) {
                // The count on the line says how many raw bytes follow it, so settings and files
                // may hold newlines or text that looks like record lines.
                const std::optional<std::string> b = in_.bytes(n);
                if (!b) return bad_line("it ends inside its " + w[0]);
                if (w[0] == "settings") header_.settings = *b;
                else header_.files.emplace_back(w[1], *b);
            } else if (w[0] != "hitches") {
                return bad_line("'" + std::string(*l) + "' is not part of a record's header");
            }
        }
        return bad("it ends before its first start");
    }

    // Runs once, before the first start, and replaces files of the same name. Later starts do not
    // write them again, so they find the folder as the start before left it.
    bool write_files(const std::string& dir) const {
        for (const auto& [name, bytes] : header_.files) {
            const std::string path = dir + "/" + name;
            std::FILE* f = std::fopen(path.c_str(), "wb");
            // An empty file passes, since writing 0 bytes returns 0, which equals its size.
            const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            if (f) std::fclose(f);
            if (!ok) {
                std::fprintf(stderr, "latchkey: cannot write %s for the replay\n", path.c_str());
                return false;
            }
        }
        return true;
    }

    void begin() {
        // The old runner is destroyed before the new one is built; assignment alone would have
        // both alive at once on the same data folder.
        runner_.reset();
        runner_ = std::make_unique<lk::HeadlessRunner>(options_);
        // Settings and advertisements are in place before the scene loads. Each start gets the
        // recorded settings anew, without changes made during the previous one.
        runner_->world().settings() = settings_;
        // A scripted run's advertisements stayed up until the script ended them.
        if (header_.mode == "script") lk::use_simulated_ads(runner_->device_services(), runner_->world());
        runner_->load_folder(scene());
        ++starts_;
    }

    std::string where() const {
        return "frame " + std::to_string(runner_->world().frame()) + " of start " + std::to_string(starts_);
    }

    // Reports the differing frame together with the last one that agreed, which narrows down where
    // the runs separated. A zero agreed_frame_ means no agreement to name.
    int parted(std::uint64_t frame, const std::string& recorded, std::uint64_t got) const {
        std::string text = "replay: the state parts from the record at frame " + std::to_string(frame) + " of start " +
                           std::to_string(starts_) + ": hash " + hex(got) + ", recorded " + recorded;
        if (agreed_frame_ > 0)
            text += "; it last agreed at frame " + std::to_string(agreed_frame_) + " of start " +
                    std::to_string(agreed_start_);
        std::cout << text << std::endl;
        return kExitFailed;
    }

    // Pushes one recorded input event, or returns false if the line is not one. An event carries
    // the number of the frame about to be stepped: with 41 frames done, "down 42 10.5 20" is taken
    // and "down 41 10.5 20" is refused.
    bool push_event(const std::vector<std::string>& w) {
        lk::Input* input = lk::input_service(runner_->world());
        std::uint64_t frame = 0;
        if (!input || w.size() < 2 || !to_count(w[1], frame) || frame != runner_->world().frame() + 1) return false;
        // Of the known events only leave and back have no coordinates; screen counts as pointed
        // because its width and height are read as x and y.
        const bool pointed = w[0] != "leave" && w[0] != "back";
        double x = 0, y = 0;
        if (w.size() != (pointed ? 4u : 2u) || (pointed && (!to_number(w[2], x) || !to_number(w[3], y)))) return false;
        const lk::Vec2 at{static_cast<float>(x), static_cast<float>(y)};
        if (w[0] == "down") input->push_pointer_down(at);
        else if (w[0] == "up") input->push_pointer_up(at);
        else if (w[0] == "move") input->push_pointer_move(at);
        else if (w[0] == "leave") input->push_pointer_leave();
        else if (w[0] == "back") input->push_back_key();
        else if (w[0] != "screen") return false;
        else if (lk::DrawModel* draw = lk::draw_model(runner_->world())) draw->set_screen_size(at);
        else input->set_screen_size(at.x, at.y);
        return true;
    }

    int play() {
        begin();
        // Stands until the first dt line. The value carries over a start line, since begin() does
        // not reset it.
        float dt = 1.0f / 60.0f;
        while (const auto l = in_.line()) {
            // Looked at once per record line, so a long frames line is stepped to its end first.
            // The command replaces this exit code with one made from the signal.
            if (lk::stop_signal()) return kExitFailed;
            const std::vector<std::string> w = words(*l);
            if (w.empty()) return bad_line("an empty line");
            std::uint64_t n = 0;
            double v = 0;
            if (w[0] == "start" && w.size() == 1) {
                begin();
            } else if (w[0] == "dt" && w.size() == 2 && to_number(w[1], v)) {
                dt = static_cast<float>(v);
            } else if (w[0] == "frames" && w.size() == 2 && to_count(w[1], n)) {
                for (std::uint64_t i = 0; i < n; ++i) runner_->step(dt);
            } else if (w[0] == "hash" && w.size() == 3 && to_count(w[1], n)) {
                // A hash carries the frame just finished, while events and calls carry the next
                // one. A wrong frame number is a bad record, not a difference in state, and is
                // reported as such.
                if (n != runner_->world().frame()) return bad_line("a hash for frame " + w[1] + " at " + where());
                const std::uint64_t got = state_hash(runner_->world());
                if (hex(got) != w[2]) return parted(n, w[2], got);
                agreed_frame_ = n;
                agreed_start_ = starts_;
            } else if (w[0] == "end" && w.size() == 2) {
                // The end line has a hash but no frame number. Whatever follows it in the record
                // is not read.
                const std::uint64_t got = state_hash(runner_->world());
                if (hex(got) != w[1]) return parted(runner_->world().frame(), w[1], got);
                return finish(true);
            } else if (w[0] == "call" && w.size() >= 5 && to_count(w[1], n)) {
                if (n != runner_->world().frame() + 1) return bad_line("a call for frame " + w[1] + " at " + where());
                const std::size_t path_at = l->find(' ', l->find(w[3]) + w[3].size()) + 1;
                if (!call_from_outside(runner_->world(), std::string(l->substr(path_at)), w[2], w[3]))
                    return bad_line("no " + w[2] + "." + w[3] + " to call at " + where());
            } else if ((w[0] == "dialog" || w[0] == "ad") && w.size() == 3 && to_count(w[1], n)) {
                if (n != runner_->world().frame() + 1)
                    return bad_line("a " + w[0] + " for frame " + w[1] + " at " + where());
                std::uint64_t index = 0;
                // The last word is checked before the call is made, so a malformed index or an
                // unknown ad ending changes nothing in the game.
                const bool made =
                    w[0] == "dialog"
                        ? to_count(w[2], index) && answer_dialog_from_outside(runner_->world(), static_cast<int>(index))
                        : (w[2] == "finish" || w[2] == "close") && end_ad_from_outside(*runner_, w[2] == "finish");
                if (!made) return bad_line("no " + w[0] + " to answer at " + where());
            } else if (!push_event(w)) {
                // Malformed lines of the kinds above land here too: "dt x" fails its own
                // condition, and push_event refuses it.
                return bad_line("'" + std::string(*l) + "' at " + where());
            }
        }
        return finish(false);
    }

    // Both endings give kExitOk: a record without its end line is expected from a run that stopped
    // early, and what it held has agreed.
    int finish(bool ended) {
        if (!ended)
            std::cout << "replay: the record ends at " << where()
                      << " without its end (the recorded run stopped there); replayed up to it" << std::endl;
        lk::log_info("replayed " + o_.file + " to " + where());
        if (o_.state_hash) std::cout << state_hash_line(runner_->world()) << std::endl;
        return kExitOk;
    }

    const ReplayOptions& o_;
    RecordReader& in_;
    RecordHeader header_;
    lk::HeadlessOptions options_;
    lk::Settings settings_;
    std::unique_ptr<lk::HeadlessRunner> runner_;
    int starts_ = 0;
    std::uint64_t agreed_frame_ = 0;
    int agreed_start_ = 0;
};

}  // namespace

// The default scene folder goes unused, because the record names its scene and --scene can replace
// it.
int run_replay_command(const std::vector<std::string>& args, const std::string&) {
    lk::install_stop_signals();
    ReplayOptions o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool valued = a == "--scene" || a == "--data-dir";
        // This check makes the args[++i] below stay in range. An empty folder is refused because
        // an empty string later means the option was not given.
        if (valued && (i + 1 >= args.size() || args[i + 1].empty())) return usage_error(a + " takes a folder");
        if (a == "--scene") o.scene_dir = args[++i];
        else if (a == "--data-dir") o.data_dir = args[++i];
        else if (a == "--state-hash") o.state_hash = true;
        else if (!a.empty() && a[0] == '-') return usage_error("unknown option '" + a + "'");
        else if (o.file.empty()) o.file = a;
        else return usage_error("more than one record given");
    }
    if (o.file.empty()) return usage_error("replay takes a record file");
    const lk::FileResult<lk::Bytes> text = lk::read_whole_file(o.file, kRecordFile);
    if (!text.value) return usage_error("replay: " + text.error);
    RecordReader in(std::string(text.value->begin(), text.value->end()));
    const int rc = Replay(o, in).run();
    // A stop signal overrides whatever the replay returned: signal 2 gives exit code 130.
    if (const int sig = lk::stop_signal()) {
        std::fprintf(stderr, "latchkey: stopped by signal %d\n", sig);
        return 128 + sig;
    }
    return rc;
}
