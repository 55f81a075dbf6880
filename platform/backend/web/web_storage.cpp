/*
 * Tries three homes for the data folder in turn: IndexedDB, then one localStorage entry, then
 * plain memory. lk_storage_mount does this in JavaScript, sets Module.lkStore to the flush that
 * fits the outcome, and only then calls lk_web_storage_ready. That export turns the number and
 * text it receives into a StorageResult for the callback that mount_persistent_folder stored
 * beforehand.
 */
#include "platform/backend/web/web_storage.h"

#include <emscripten/emscripten.h>
#include <utility>

namespace lk {

namespace {

// A single slot keeps the callback alive until JavaScript answers; a second mount before that
// answer would replace the first one's callback.
std::function<void(const StorageResult&)>& pending_ready() {
    static std::function<void(const StorageResult&)> fn;
    return fn;
}

// Module.lkStore = {kind, flush(callback)} is what the page's SyncFiles uses.
// The JavaScript is kept as written; the formatter also loses its place in
// the C++ after it, which is laid out by hand to the house style.
// clang-format off
EM_JS(void, lk_storage_mount, (const char* path_c), {
    var path = UTF8ToString(path_c);
    var kinds = {indexeddb : 0, local : 1, memory : 2};
    var ready = function(kind, why) {
        // The text is lent to C++ for the length of the call and freed right after, so the
        // receiver must copy it, as r.error does. The added byte holds the closing zero, which
        // lengthBytesUTF8 does not count.
        var message = why ? String(why) : "";
        var n = lengthBytesUTF8(message) + 1;
        var p = _malloc(n);
        stringToUTF8(message, p, n);
        Module._lk_web_storage_ready(kinds[kind], p);
        _free(p);
    };
    var reason = function(what, e) { return what + ": " + (e && e.message ? e.message : String(e)); };
    // The save files (regular files directly in the folder; screenshots and
    // other subfolders are no progress) as one JSON entry of base64 texts.
    var key = "latchkey:" + location.pathname + ":" + path;
    var fromBase64 = function(text) {
        var bin = atob(text);
        var bytes = new Uint8Array(bin.length);
        for (var i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
        return bytes;
    };
    var toBase64 = function(bytes) {
        var bin = "";
        // apply passes each byte as an argument, and engines limit how many a call may take. A
        // file of 70000 bytes goes in pieces of 32768, 32768 and 4464.
        for (var i = 0; i < bytes.length; i += 0x8000)
            bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(bin);
    };
    var useLocal = function(why) {
        // After a failed load the IDBFS mount is still in place and has to go. If mounting itself
        // failed there is nothing to unmount, and that error is ignored.
        try {
            FS.unmount(path);
        } catch (e) {
        }
        // Merely reading window.localStorage can throw, and it may be readable yet refuse writes,
        // so a trial write decides.
        var ls = null;
        try {
            ls = window.localStorage;
            ls.setItem(key + ":probe", "1");
            ls.removeItem(key + ":probe");
        } catch (e) {
            ls = null;
            why += "; " + reason("localStorage", e);
        }
        if (!ls) {
            Module.lkStore = {kind : "memory", flush : function(done) { done(null); }};
            ready("memory", why);
            return;
        }
        try {
            var kept = JSON.parse(ls.getItem(key) || "{}");
            Object.keys(kept).forEach(function(name) {
                if (name.indexOf("/") < 0 && name !== "." && name !== "..")
                    FS.writeFile(path + "/" + name, fromBase64(kept[name]));
            });
        } catch (e) {
            console.warn("storage: the kept files of " + path + " cannot be read: " + e);
        }
        Module.lkStore = {
            kind : "local",
            flush : function(done) {
                try {
                    // The entry is rebuilt whole on each flush, so a file deleted from the folder
                    // also leaves storage.
                    var out = {};
                    FS.readdir(path).forEach(function(name) {
                        var full = path + "/" + name;
                        if (name !== "." && name !== ".." && FS.isFile(FS.stat(full).mode))
                            out[name] = toBase64(FS.readFile(full));
                    });
                    ls.setItem(key, JSON.stringify(out));
                    done(null);
                } catch (e) {
                    done(e);
                }
            }
        };
        ready("local", why);
    };
    try {
        FS.mkdirTree(path);
    } catch (e) {
    }
    Module.lkDataFolder = path;
    try {
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        useLocal(reason("IndexedDB", e));
        return;
    }
    FS.syncfs(true, function(err) {
        if (err) {
            useLocal(reason("IndexedDB", err));
            return;
        }
        Module.lkStore = {kind : "indexeddb", flush : function(done) { FS.syncfs(false, done); }};
        ready("indexeddb", "");
    });
});

}  // namespace

void mount_persistent_folder(const std::string& path, std::function<void(const StorageResult&)> ready) {
    // Stored before the call, because when mounting throws the answer comes before
    // lk_storage_mount returns.
    pending_ready() = std::move(ready);
    lk_storage_mount(path.c_str());
}

}  // namespace lk

extern "C" EMSCRIPTEN_KEEPALIVE void lk_web_storage_ready(int kind, const char* error) {
    // The slot is emptied before the callback runs, so a callback that mounts again does not lose
    // its new entry.
    auto fn = std::move(lk::pending_ready());
    lk::pending_ready() = nullptr;
    lk::StorageResult r;
    // The numbers must match the `kinds` table in lk_storage_mount.
    r.kind = kind == 0 ? lk::StorageKind::indexeddb : kind == 1 ? lk::StorageKind::local_storage : lk::StorageKind::memory;
    r.error = error ? error : "";
    if (fn) fn(r);
}
