// The desktop's services: data folder, HTTP, audio, dialogs, screenshots and
// the device, on SDL and libcurl.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/curl/curl_http.h"
#include "platform/backend/sdl/sdl_audio.h"
#include "platform/base/files.h"
#include "platform/services/device.h"
#include "platform/services/dialog_panel.h"
#include "platform/services/screenshots.h"

namespace lk {

class World;

// Opens links with the system's handler; quitting ends the frame loop.
class SdlDevice : public Device {
public:
    explicit SdlDevice(World& world) : world_(&world) {}
    void open_url(const std::string& url) override;
    void quit() override;
    void vibrate() override {}  // desktops do not vibrate
    std::string application_id() const override;
    PlatformKind platform() const override;

private:
    World* world_;
};

struct SdlServiceOptions {
    std::string data_dir;   // empty: SDL's per-user preference folder
    std::string shots_dir;  // empty: "screenshots" inside the data folder
    bool audio = true;
    bool http = true;
    HttpOptions http_options;
};

struct SdlServices {
    std::shared_ptr<DataFolder> files;
    std::shared_ptr<CurlHttpClient> http;
    std::shared_ptr<SdlMixerAudio> audio;
    std::shared_ptr<FileWriter> writer;  // saves, off the game's thread
    std::shared_ptr<DialogPanel> dialogs;
    std::shared_ptr<RenderedScreenshots> screenshots;
    std::shared_ptr<SdlDevice> device;
};

// The per-user data folder SDL chooses for this program, or "" when none.
std::string sdl_pref_path();

// Sets the world's services. Advertising, push and the hosting page, which
// a desktop lacks, keep the headless stand-ins (they answer on later frames
// as the real ones would); advertisements show as the simulated service's
// card. `capture` renders screenshots.
SdlServices install_sdl_services(World& world, const SdlServiceOptions& options, CaptureRenderer capture);

}  // namespace lk
