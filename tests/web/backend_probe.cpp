// A browser program that drives the web backend's services from a routine,
// as game code would, and hands what it saw to the page function
// `probe_done` as JSON. tests/web/web_test.mjs serves it next to a few HTTP
// routes and checks the answers.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/backend/web/web_host_page.h"
#include "platform/backend/web/web_runner.h"
#include "platform/backend/web/web_storage.h"
#include "platform/base/log.h"
#include "platform/scene/component.h"
#include "platform/scene/fields.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/world.h"
#include "platform/services/audio.h"
#include "platform/services/host_page.h"
#include "platform/services/http.h"

namespace {

using nlohmann::json;

// Both overloads turn a result into plain JSON, so a failed step becomes an entry in the report
// and the run goes on to the next check.
json report(const lk::HttpResponse& r) {
    return {{"status", r.status}, {"error", lk::http_error_name(r.error)}, {"body", r.body}, {"message", r.message}};
}

json report(const lk::HostCallResult& r) {
    return {{"found", r.found}, {"ok", r.ok}, {"value", r.value}, {"error", r.error}};
}

// Runs every check in one routine, in order, and gathers the answers in one JSON object that
// leaves only at the end. A step whose result never arrives therefore means no report at all, not
// a partial one.
class WebProbe : public lk::Component {
    LK_COMPONENT(WebProbe)
public:
    static void describe(lk::Fields<WebProbe>&) {}

protected:
    void start() override { start_routine(run()); }

private:
    // Turns the callback form into something a routine can co_await: the lambda keeps its own copy
    // of the Async, and resolving that copy wakes whoever awaits the returned one.
    lk::Async<lk::HostCallResult> call(const std::string& fn, const std::vector<std::string>& args = {}) {
        lk::Async<lk::HostCallResult> a;
        page()->call(fn, args, [a](const lk::HostCallResult& r) { a.resolve(r); });
        return a;
    }
    lk::Async<lk::HostCallResult> evaluate(const std::string& script) {
        lk::Async<lk::HostCallResult> a;
        page()->evaluate(script, [a](const lk::HostCallResult& r) { a.resolve(r); });
        return a;
    }
    lk::HostPage* page() { return world()->service<lk::HostPage>(); }

    lk::Routine run() {
        json out;
        lk::HttpClient& http = *world()->service<lk::HttpClient>();
        // Asked first because every probe route below is an absolute address built on the page's
        // own origin.
        const std::string origin = (co_await evaluate("location.origin")).value;
        out["origin"] = origin;

        // HTTP through the browser.
        out["text"] = report(co_await http.get_text(origin + "/probe/text"));
        out["missing"] = report(co_await http.get_text(origin + "/probe/missing"));
        out["refused"] = report(co_await http.get_text("http://127.0.0.1:1/"));
        out["scheme"] = report(co_await http.get_text("file:///etc/passwd"));
        const lk::PictureResponse pic = co_await http.get_picture(origin + "/probe/picture.png");
        // Either pointer may be null when the fetch or the decoding fails; the size is then
        // reported as 0 x 0 beside the error name.
        out["picture"] = {{"error", lk::http_error_name(pic.error)},
                          {"width", pic.picture && pic.picture->image ? pic.picture->image->width : 0},
                          {"height", pic.picture && pic.picture->image ? pic.picture->image->height : 0}};
        // Lowers the body cap to 100 bytes for one request. The normal options are copied before
        // the change and put back only after the answer has arrived, so later requests run under
        // the usual cap.
        lk::HttpOptions small = http.options();
        small.max_body_bytes = 100;
        const lk::HttpOptions normal = http.options();
        http.set_options(small);
        out["too_big"] = report(co_await http.get_text(origin + "/probe/big"));
        http.set_options(normal);
        // Left unawaited on purpose: the request must still be in flight when pending() is read
        // and cancel_all() runs. Awaiting the same Async afterwards yields how the cancelled
        // request ended.
        lk::Async<lk::HttpResponse> slow = http.get_text(origin + "/probe/slow");
        out["pending_before_cancel"] = http.pending();
        http.cancel_all();
        out["cancelled"] = report(co_await slow);

        // Page functions by name, texts that need escaping, a missing one.
        out["echo"] = report(co_await call("probe_echo", {"quote \" apostrophe ' backslash \\", "line\nbreak",
                                                          "\xC3\xBC\xE2\x80\xA8", std::string("bad \xFF byte")}));
        out["missing_function"] = report(co_await call("no_such_function_here"));
        out["throwing_function"] = report(co_await call("probe_throw"));
        out["script_error"] = report(co_await evaluate("throw new Error('from a script')"));
        // The literal is split before "end" because a hex escape takes every hex digit that
        // follows: joined up, \xA8 would swallow the "e".
        const std::string link =
            "https://example.invalid/a?q=\"x\"&y='z'\\</script>\n\xE2\x80\xA8"
            "end";
        out["link"] = link;
        page()->open_in_new_tab(link);

        // A message from the page, delivered on a later frame.
        lk::Async<lk::HostMessage> message;
        // Registered before the script below sends the message, so it cannot be missed; the text
        // filter keeps any other message from resolving the wait.
        const int id = page()->add_message_handler([message](const lk::HostMessage& m) {
            if (m.text == "games.example") message.resolve(m);
        });
        out["portal_delivered"] =
            (co_await evaluate("Module.ccall('lk_web_portal_call', 'number', ['string'], ['games.example'])")).value;
        const lk::HostMessage m = co_await message;
        page()->remove_message_handler(id);
        out["message"] = {{"target", m.target}, {"method", m.method}, {"text", m.text}};

        // Audio: a name counts as playing from the call on, and stops.
        lk::Audio& audio = *world()->service<lk::Audio>();
        std::string why;
        lk::AssetStore store("/scene");
        const lk::SoundClip clip = store.sound("snd.wav", &why);
        audio.play("probe", clip, 0.5f, 1.0f, true);
        // Read straight after play(), with no co_await between, so no frame has passed.
        out["audio_playing"] = audio.is_playing("probe");
        audio.stop("probe");
        out["audio_after_stop"] = audio.is_playing("probe");

        // The replace handler matters: by default dump() throws on invalid UTF-8, and the echo
        // check sends a lone \xFF byte that may come back in its answer.
        co_await call("probe_done", {out.dump(-1, ' ', false, json::error_handler_t::replace)});
    }
};

// Held at namespace scope because it is created inside the mount callback and must outlive it.
std::unique_ptr<lk::WebRunner> runner;

}  // namespace

int main() {
    lk::log_to_console();
    // Must precede load_text, since the scene names the component by its type.
    lk::component_registry().add<WebProbe>();
    lk::mount_persistent_folder("/data", [](const lk::StorageResult& storage) {
        // A storage failure is only logged; the checks do not use /data.
        if (!storage.error.empty()) lk::log_warning(storage.error);
        std::string why;
        runner = lk::WebRunner::create({}, &why);
        if (!runner) {
            lk::tell_page_failure("webgl", why);
            return;
        }
        runner->load_text(R"({"nodes": {"name": "ProbeRoot", "components": [{"type": "WebProbe"}]}})", "/scene");
        runner->run();
    });
    return 0;
}
