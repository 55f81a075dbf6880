/*
 * Registers the files still to be downloaded with arriving_files(), then passes the page's news of
 * each one on to it. The list has to be read before the scene asks for its pictures, or they are
 * looked for on disk and not found.
 */
#include "platform/backend/web/web_stream.h"

#include <emscripten/emscripten.h>
#include <filesystem>

#include "platform/base/assets.h"
#include "platform/base/files.h"
#include "platform/base/json.h"
#include "platform/base/log.h"

namespace lk {

bool expect_streamed_files(const std::string& list_file, const std::string& scene_folder, std::string* error) {
    const FileResult<Bytes> read = read_whole_file(list_file, kFileList);
    if (read.missing) return true;
    if (!read.value) {
        if (error) *error = read.error;
        return false;
    }
    const Bytes* bytes = &*read.value;
    std::string why;
    const auto doc =
        JsonDocument::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
    // A text that does not parse gives an empty value here, so it fails the array test too; `why`
    // then holds the parser's reason.
    const JsonValue files = doc ? doc->root().get("files") : JsonValue();
    if (!files.is_array()) {
        if (error) *error = list_file + ": " + (doc ? "no list of files" : why);
        return false;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const JsonValue f = files.at(i);
        if (!f.get("path").is_string()) {
            if (error) *error = list_file + ": file " + std::to_string(i) + " has no path";
            return false;
        }
        // A file without a size is registered as 0 x 0, which keeps it out of the count of waiting
        // pictures.
        const int w = f.get("width").is_integer() ? static_cast<int>(f.get("width").as_int()) : 0;
        const int h = f.get("height").is_integer() ? static_cast<int>(f.get("height").as_int()) : 0;
        // This joined string is the key. The page must report exactly the same spelling, and
        // AssetStore::full_path joins its paths in the same way.
        arriving_files().expect((std::filesystem::path(scene_folder) / f.get("path").as_string()).string(), w, h);
    }
    return true;
}

}  // namespace lk

extern "C" {

EMSCRIPTEN_KEEPALIVE void lk_web_file_arrived(const char* path) {
    if (path) lk::arriving_files().arrived(path);
}

EMSCRIPTEN_KEEPALIVE void lk_web_file_failed(const char* path, const char* why) {
    if (path)
        lk::arriving_files().not_arriving(path, std::string("could not be downloaded: ") + (why ? why : "failed"));
}

}  // extern "C"
