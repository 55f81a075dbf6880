/*
 * Carries one windowed game from its options to the end of the process. The data folder is claimed
 * first, then the runner is created, the settings and the scene are loaded into its world, and a
 * recorder is attached just before the frame loop. A failure on the way returns an exit code to
 * the caller; once the loop has run, the function leaves through _Exit and does not return.
 */
#include "app/window_run.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "app/game_data_dir.h"
#include "app/game_registry.h"
#include "app/replay/run_record.h"
#include "platform/backend/sdl/sdl_runner.h"
#include "platform/backend/sdl/sdl_services.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/base/stop_signal.h"
#include "platform/draw/draw_model.h"
#include "platform/scene/scene_loader.h"

int run_windowed(const PlayOptions& o) {
    register_all_components(lk::component_registry());
    lk::SdlRunOptions options;
    options.window.title = "Latchkey";
    options.window.width = o.window_width;
    options.window.height = o.window_height;
    options.frames = o.frames;
    options.shots_dir = o.shots_dir;
    options.first_frame_report = o.first_frame_report;
    // Each game keeps its own folder in the per-user one.
    if (!o.data_dir.empty()) options.services.data_dir = o.data_dir;
    else if (const std::string user = lk::sdl_pref_path(); !user.empty())
        options.services.data_dir = per_game_data_dir(user, o.scene_dir);
    options.services.shots_dir = o.shots_dir;
    std::shared_ptr<lk::DataFolder> claim;
    // Claimed before a window opens, so a refusal ends the run with nothing on screen. The pointer
    // sits at function scope to keep the DataFolder alive through the run. With no folder there is
    // nothing to claim, and play goes on.
    if (!options.services.data_dir.empty() && !(claim = claim_data_dir(options.services.data_dir))) return 1;

    std::string error;
    bool no_display = false;
    // Tests seed_given rather than the value, so a given seed of 0 counts. The seed is drawn once
    // and kept, because the runner and the record must hold the same one.
    const std::uint64_t seed = o.seed_given ? o.seed : std::random_device{}();
    // o.platform must already be a name that parse_platform accepts: its result is dereferenced
    // without a check.
    auto runner = lk::SdlRunner::create(options, *lk::parse_platform(o.platform), seed, &error, &no_display);
    if (!runner) {
        if (no_display)
            std::fprintf(stderr, "latchkey: no display to open a window on (%s)\n  run with --headless instead\n",
                         error.c_str());
        else std::fprintf(stderr, "latchkey: %s\n  run with --headless instead\n", error.c_str());
        return 2;
    }
    // Settings go in ahead of the scene, so they are in place while it loads.
    if (!o.settings_file.empty()) {
        std::string why;
        if (!runner->world().settings().load_file(o.settings_file, &why)) {
            std::fprintf(stderr, "latchkey: %s\n", why.c_str());
            return 2;
        }
    }
    try {
        runner->load_folder(o.scene_dir);
    } catch (const lk::SceneError& e) {
        std::fprintf(stderr, "latchkey: bad scene in %s\n  %s\n", o.scene_dir.c_str(), e.what());
        return 3;
    }
    // The last run's record stays in the data folder, so that a player's
    // report of what went wrong can carry it.
    RunRecorder recorder;
    const std::string& data_dir = options.services.data_dir;
    // A file named by the player wins, then last-run.record in the data folder; with neither, the
    // path is empty and nothing is recorded.
    const std::string record = !o.record_file.empty() ? o.record_file
                               : data_dir.empty()     ? ""
                                                      : data_dir + "/last-run.record";
    if (!record.empty()) {
        const RecordedRun run{o.scene_dir, o.platform, "window", seed, 60, false, 0, o.settings_file, data_dir};
        std::string why;
        // A record the player asked for must open or the run stops with 2; the automatic one only
        // costs a warning.
        if (!open_record(recorder, record, run, &why)) {
            if (!o.record_file.empty()) {
                std::fprintf(stderr, "latchkey: --record: %s\n", why.c_str());
                return 2;
            }
            lk::log_warning("this run is not recorded: " + why);
        } else {
            // Started after loading and right before run, so the recorder sees the complete scene
            // before its first frame.
            recorder.start(runner->world());
        }
    }
    lk::log_info("playing " + o.scene_dir + " (" + o.platform + ", window, " + runner->window().gl_renderer() + ")");
    runner->run();
    // Ended by hand, since _Exit below skips the destructors of locals.
    recorder.end();
    if (o.first_frame_report)
        if (const lk::DrawModel* dm = lk::draw_model(runner->world())) lk::log_last_frame(dm->draw_list());
    const lk::SdlRunStats& s = runner->stats();
    lk::log_info("stopped after " + std::to_string(s.frame_slots) + " frames of time (" + std::to_string(s.frames) +
                 " steps, " + std::to_string(s.frames_drawn) + " drawn; first drawn " +
                 std::to_string(static_cast<int>(s.first_draw_seconds * 1000)) +
                 " ms after the window was asked for; " + std::to_string(static_cast<int>(s.busy_seconds * 1000)) +
                 " ms busy)");
    // The saves are on disk; closing the audio device, the window and the
    // scene one by one would only delay the end that frees them all.
    runner->finish();
    const int sig = lk::stop_signal();
    if (sig) std::fprintf(stderr, "latchkey: stopped by signal %d\n", sig);
    // _Exit need not flush stdio buffers, so the last lines could be lost without this.
    std::fflush(nullptr);
    // A stop by signal is reported the shell's way: signal 15 gives 143, a normal end 0.
    std::_Exit(sig ? 128 + sig : 0);
}
