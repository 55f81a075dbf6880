// The persistent data folder of the browser build: an IndexedDB-backed file
// system (IDBFS) mounted at a path of the in-memory file system.
//
// Reading back is asynchronous: mount_persistent_folder() returns at once
// and calls `ready` from the browser's event loop once the stored files are
// in place (or the storage failed, in which case the folder is still usable
// for this visit but nothing lasts). Nothing that reads saves may start
// before then. Writing back to lasting storage is the page's job (its
// SyncFiles function), so it can batch flushes and flush on hiding.
#pragma once

#include <functional>
#include <string>

namespace lk {

// `error` is empty on success. Call once.
void mount_persistent_folder(const std::string& path, std::function<void(const std::string& error)> ready);

}  // namespace lk
