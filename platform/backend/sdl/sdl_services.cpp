/*
 * Fills a world with the desktop's services and returns shared pointers to the same objects for
 * the caller to use later. The data folder is settled first because the file writer and the
 * default screenshots folder are built on it. HTTP and audio pointers stay null when their options
 * are off. The device answers from a world it points at but does not own, so that world must
 * outlive any use of it.
 */
#include "platform/backend/sdl/sdl_services.h"

#include <SDL2/SDL.h>

#include "platform/backend/headless/headless_device_services.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

void SdlDevice::open_url(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) log_warning("cannot open '" + url + "': " + SDL_GetError());
}

void SdlDevice::quit() { world_->request_quit(); }

std::string SdlDevice::application_id() const { return world_->settings().text("application_id"); }

PlatformKind SdlDevice::platform() const { return world_->platform(); }

// Trailing slashes go so that appending "/screenshots" later gives a single slash; a lone "/" is
// kept.
std::string sdl_pref_path() {
    char* p = SDL_GetPrefPath("Latchkey", "latchkey");
    if (!p) return {};
    std::string path = p;
    SDL_free(p);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

SdlServices install_sdl_services(World& world, const SdlServiceOptions& options, CaptureRenderer capture) {
    SdlServices s;
    std::string data = options.data_dir.empty() ? sdl_pref_path() : options.data_dir;
    if (data.empty()) {
        log_warning(std::string("no per-user data folder (") + SDL_GetError() + "); saving in ./latchkey-data");
        data = "latchkey-data";
    }
    s.files = std::make_shared<DataFolder>(data);
    const FileStatus st = s.files->prepare();
    if (!st.ok()) log_error(st.error);
    // Another program's folder is left alone: no saves rather than mixed ones.
    if (!st.in_use) world.set_service<DataFolder>(s.files);
    s.writer = std::make_shared<FileWriter>(*s.files);
    world.set_service<FileWriter>(s.writer);

    if (options.http) {
        s.http = std::make_shared<CurlHttpClient>(options.http_options);
        install_http_client(world, s.http);
    }
    if (options.audio) {
        s.audio = std::make_shared<SdlMixerAudio>();
        world.set_service<Audio>(s.audio);
    }

    HeadlessDeviceServices& stand_ins = install_headless_device_services(world);
    use_simulated_ads(stand_ins, world);
    s.dialogs = std::make_shared<DialogPanel>(world);
    world.set_service<Dialogs>(s.dialogs);
    s.screenshots = stand_ins.screenshots;
    s.screenshots->set_renderer(std::move(capture));
    s.screenshots->set_folder(options.shots_dir.empty() ? data + "/screenshots" : options.shots_dir);
    s.device = std::make_shared<SdlDevice>(world);
    world.set_service<Device>(s.device);
    return s;
}

}  // namespace lk
