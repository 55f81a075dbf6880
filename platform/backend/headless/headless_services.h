// Headless services: sets up the world's file, HTTP and audio services for
// headless runs.
// Implements: the data folder on real files, HTTP over libcurl (polled once a
// frame), recorded audio on the virtual clock.
// Lacks: sound output.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/curl/curl_http.h"
#include "platform/backend/headless/headless_audio.h"
#include "platform/base/files.h"
#include "platform/services/audio.h"
#include "platform/services/http.h"

namespace lk {

class World;

struct HeadlessServiceOptions {
    std::string data_folder;  // empty: no data folder service
    bool http = true;
    HttpOptions http_options;
};

struct HeadlessServices {
    std::shared_ptr<DataFolder> files;
    std::shared_ptr<CurlHttpClient> http;
    std::shared_ptr<HeadlessAudio> audio;
};

HeadlessServices install_headless_services(World& world, const HeadlessServiceOptions& options = {});

}  // namespace lk
