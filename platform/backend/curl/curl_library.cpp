/*
 * Loads libcurl once per process on a background thread and hands out its functions as a table of
 * pointers. load_curl() starts the thread on the first call and afterwards reports the state; the
 * thread publishes table, error and state together under the loader's mutex. Callers ask again
 * until the state is ready or failed, and wait_for_curl_load() joins the thread.
 */
#include "platform/backend/curl/curl_library.h"

#include <dlfcn.h>
#include <mutex>
#include <thread>
#include <type_traits>

namespace lk {

namespace {

struct Loader {
    std::mutex mutex;
    CurlLoad state = CurlLoad::not_started;
    CurlApi api{};
    std::string error;
    // Joined by wait_for_curl_load, never detached: a load still running
    // when the program ends would meet the TLS stack's clean-up half way.
    std::mutex thread_mutex;
    std::thread thread;
};

// Never destroyed, so that no exit-time destructor races a client that
// outlives main's objects.
Loader& loader() {
    static Loader* l = new Loader;
    return *l;
}

bool load(CurlApi& api, std::string* error) {
#ifdef __APPLE__
    const char* const names[] = {"libcurl.4.dylib", "libcurl.dylib"};
#else
    const char* const names[] = {"libcurl.so.4", "libcurl.so"};
#endif
    void* lib = nullptr;
    std::string why;
    for (const char* name : names) {
        // RTLD_NOW makes an unresolved function fail the load here instead of at a later call;
        // RTLD_LOCAL keeps libcurl's symbols out of the search other libraries make.
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (why.empty())
            if (const char* e = dlerror()) why = e;
    }
    if (!lib) {
        *error = "the HTTP library cannot be loaded (" + why + ")";
        return false;
    }
    // The library stays loaded for the rest of the run.
    bool ok = true;
    // Lookups go on after a failure, but only the first missing name is reported.
    const auto find = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        if (!fn && ok) {
            ok = false;
            *error = std::string("the HTTP library lacks ") + name;
        }
    };
    find(api.global_init, "curl_global_init");
    find(api.multi_init, "curl_multi_init");
    find(api.multi_cleanup, "curl_multi_cleanup");
    find(api.multi_add_handle, "curl_multi_add_handle");
    find(api.multi_remove_handle, "curl_multi_remove_handle");
    find(api.multi_perform, "curl_multi_perform");
    find(api.multi_info_read, "curl_multi_info_read");
    find(api.easy_init, "curl_easy_init");
    find(api.easy_cleanup, "curl_easy_cleanup");
    find(api.easy_setopt, "curl_easy_setopt");
    find(api.easy_getinfo, "curl_easy_getinfo");
    find(api.easy_strerror, "curl_easy_strerror");
    if (!ok) return false;
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        *error = "the HTTP library did not start";
        return false;
    }
    return true;
}

}  // namespace

CurlLoad load_curl(const CurlApi** api, std::string* error) {
    Loader& l = loader();
    std::lock_guard<std::mutex> lock(l.mutex);
    if (l.state == CurlLoad::not_started) {
        l.state = CurlLoad::loading;
        std::lock_guard<std::mutex> thread_lock(l.thread_mutex);
        l.thread = std::thread([&l] {
            CurlApi got{};
            std::string why;
            // The slow part runs without the mutex, so load_curl() can answer `loading` meanwhile.
            const bool ok = load(got, &why);
            std::lock_guard<std::mutex> done(l.mutex);
            l.api = got;
            l.error = why;
            l.state = ok ? CurlLoad::ready : CurlLoad::failed;
        });
    }
    // The table is not written again after `ready`, so the caller may keep the pointer and use it
    // without the lock.
    if (l.state == CurlLoad::ready && api) *api = &l.api;
    if (l.state == CurlLoad::failed && error) *error = l.error;
    return l.state;
}

void wait_for_curl_load() {
    Loader& l = loader();
    // Takes only thread_mutex: the loading thread needs the other mutex to finish, and holding
    // that one through the join would hang both. A second call finds nothing to join.
    std::lock_guard<std::mutex> lock(l.thread_mutex);
    if (l.thread.joinable()) l.thread.join();
}

}  // namespace lk
