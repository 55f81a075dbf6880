/*
 * Creates the world's services from the options, registers them, and hands the concrete objects
 * back so the caller shares ownership of each.
 */
#include "platform/backend/headless/headless_services.h"

#include "platform/backend/curl/curl_http.h"
#include "platform/backend/headless/headless_audio.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"

namespace lk {

HeadlessServices install_headless_services(World& world, const HeadlessServiceOptions& options) {
    HeadlessServices s;
    if (!options.data_folder.empty()) {
        s.files = std::make_shared<DataFolder>(options.data_folder);
        const FileStatus st = s.files->prepare();
        // A folder in use is still returned in `files`, though the world never gets it.
        if (!st.ok()) log_error(st.error);
        // Another program's folder is left alone: no saves rather than mixed ones.
        if (!st.in_use) world.set_service<DataFolder>(s.files);
    }
    if (options.http) {
        s.http = std::make_shared<CurlHttpClient>(options.http_options);
        install_http_client(world, s.http);
    }
    World* w = &world;
    // The clock keeps a bare pointer, so it may only be called while the world exists.
    s.audio = std::make_shared<HeadlessAudio>([w] { return w->time(); });
    world.set_service<Audio>(s.audio);
    return s;
}

}  // namespace lk
