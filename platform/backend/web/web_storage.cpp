#include "platform/backend/web/web_storage.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace lk {

namespace {

std::function<void(const std::string&)>& pending_ready() {
    static std::function<void(const std::string&)> fn;
    return fn;
}

EM_JS(void, lk_storage_mount, (const char* path_c), {
    var path = UTF8ToString(path_c);
    var fail = function(what, e) {
        var message = what + ": " + (e && e.message ? e.message : String(e));
        var n = lengthBytesUTF8(message) + 1;
        var p = _malloc(n);
        stringToUTF8(message, p, n);
        Module._lk_web_storage_ready(p);
        _free(p);
    };
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        fail("cannot mount the persistent folder " + path, e);
        return;
    }
    Module.lkDataFolder = path;
    FS.syncfs(true, function(err) {
        if (err) fail("cannot read the stored files of " + path, err);
        else Module._lk_web_storage_ready(0);
    });
});

}  // namespace

void mount_persistent_folder(const std::string& path, std::function<void(const std::string& error)> ready) {
    pending_ready() = std::move(ready);
    lk_storage_mount(path.c_str());
}

}  // namespace lk

extern "C" EMSCRIPTEN_KEEPALIVE void lk_web_storage_ready(const char* error) {
    auto fn = std::move(lk::pending_ready());
    lk::pending_ready() = nullptr;
    if (fn) fn(error ? std::string(error) : std::string());
}
