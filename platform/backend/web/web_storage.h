// The persistent data folder of the browser build: an IndexedDB-backed file
// system (IDBFS) mounted at a path of the in-memory file system.
//
// Where the browser refuses IndexedDB (a game framed by a portal on another
// site, a private window), the same folder is kept in one localStorage entry
// instead; where that is refused too, it lives in memory for this visit only
// and the caller tells the player.
//
// Reading back is asynchronous: mount_persistent_folder() returns at once
// and calls `ready` from the browser's event loop once the stored files are
// in place. Nothing that reads saves may start before then. Writing back to
// lasting storage is the page's job (its SyncFiles function calls
// Module.lkStore.flush), so it can batch flushes and flush on hiding.
#pragma once

#include <functional>
#include <string>

namespace lk {

enum class StorageKind { indexeddb, local_storage, memory };

struct StorageResult {
    StorageKind kind = StorageKind::memory;
    // Why the first choice was refused; empty when IndexedDB serves.
    std::string error;
    bool lasting() const { return kind != StorageKind::memory; }
};

// Call once.
void mount_persistent_folder(const std::string& path, std::function<void(const StorageResult&)> ready);

}  // namespace lk
