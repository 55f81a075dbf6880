#include "platform/backend/web/web_audio.h"

#include <algorithm>
#include <cmath>
#include <emscripten/emscripten.h>

#include "platform/base/log.h"

namespace lk {

namespace {

constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 8.0f;

// The page-side state lives on Module.lkAudio so that the page (and tests)
// can see it. The context runs only while something plays and nothing holds
// the output: the game's own pause ("paused"), a hidden page ("hidden"), and
// whatever the page adds through Module.lkAudio.hold(reason, on) (an
// advertisement over the game). Otherwise it is suspended, so the audio
// thread sleeps.
// clang-format off
EM_JS(int, lk_audio_init, (), {
    var A = Module.lkAudio = {ctx : null, buffers : {}, players : {}, holds : {}, seq : 0, wanted : false};
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    try {
        A.ctx = new AC();
    } catch (e) {
        return 0;
    }
    A.held = function() { return Object.keys(A.holds).length > 0; };
    // `again`: ask once more even if asked before (a resume refused before
    // the player's first gesture succeeds in one).
    A.update = function(again) {
        var want = !A.held() && Object.keys(A.players).length > 0;
        if (want === A.wanted && !(again && want && A.ctx.state !== "running")) return;
        A.wanted = want;
        (want ? A.ctx.resume() : A.ctx.suspend()).catch(function() {});
    };
    A.hold = function(reason, on) {
        if (on) A.holds[reason] = true;
        else delete A.holds[reason];
        A.update(false);
    };
    A.unlock = function() { A.update(true); };
    ["pointerdown", "mousedown", "touchend", "keydown"].forEach(function(t) {
        document.addEventListener(t, A.unlock, true);
    });
    A.visibility = function() { A.hold("hidden", document.visibilityState === "hidden"); };
    document.addEventListener("visibilitychange", A.visibility);
    A.visibility();
    A.ctx.suspend().catch(function() {});
    A.buffer = function(file) {
        if (!A.buffers[file]) {
            var p;
            try {
                var bytes = FS.readFile(file);
                var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
                p = A.ctx.decodeAudioData(copy);
            } catch (e) {
                p = Promise.reject(e);
            }
            A.buffers[file] = p.catch(function(e) {
                console.warn("audio: cannot decode " + file + ": " + e);
                return null;
            });
        }
        return A.buffers[file];
    };
    // A file the page is still fetching (Module.lkStream, web/host.js): the
    // sound plays once it is in, if it is still wanted then; one that could
    // not be fetched for now is skipped (the game goes on silent for it).
    A.told = {};
    A.arrival = function(file, patient) {
        var S = Module.lkStream;
        if (!S || !S.waiting(file)) return Promise.resolve();
        if (!A.told[file]) {
            A.told[file] = true;
            console.log("audio: " + file + " is still downloading; it plays once it is in");
        }
        return S.arrival(file, patient);
    };
    A.stop = function(name) {
        var p = A.players[name];
        if (!p) return;
        delete A.players[name];
        if (p.source) {
            p.source.onended = null;
            try {
                p.source.stop();
            } catch (e) {
            }
            p.source.disconnect();
            p.gain.disconnect();
        }
        A.update(false);
    };
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, lk_audio_play, (const char* name_c, const char* file_c, float volume, float pitch, int loop), {
    var A = Module.lkAudio;
    var name = UTF8ToString(name_c);
    var file = UTF8ToString(file_c);
    A.stop(name);
    var p = {id : ++A.seq, source : null, gain : null};
    A.players[name] = p;
    A.update(false);
    A.arrival(file, false).then(function(there) {
        // Music that could not be fetched yet starts when a later try brings it.
        return there === false && loop && A.players[name] === p ? A.arrival(file, true) : there;
    }).then(function(there) {
        return A.players[name] === p && there !== false ? A.buffer(file) : null;
    }).then(function(buf) {
        if (A.players[name] !== p) return;  // stopped or played again while waiting or decoding
        if (!buf) {
            delete A.players[name];
            A.update(false);
            return;
        }
        var src = A.ctx.createBufferSource();
        src.buffer = buf;
        src.loop = !!loop;
        src.playbackRate.value = pitch;
        var g = A.ctx.createGain();
        g.gain.value = volume;
        src.connect(g);
        g.connect(A.ctx.destination);
        src.onended = function() {
            if (A.players[name] !== p) return;
            delete A.players[name];
            A.update(false);
        };
        p.source = src;
        p.gain = g;
        src.start();
    });
});
// clang-format on

// clang-format off
EM_JS(void, lk_audio_stop, (const char* name), { Module.lkAudio.stop(UTF8ToString(name)); });
// clang-format on

// clang-format off
EM_JS(void, lk_audio_stop_all, (), {
    var A = Module.lkAudio;
    Object.keys(A.players).forEach(function(n) { A.stop(n); });
});
// clang-format on

// clang-format off
EM_JS(int, lk_audio_is_playing, (const char* name), { return Module.lkAudio.players[UTF8ToString(name)] ? 1 : 0; });
// clang-format on

// clang-format off
EM_JS(void, lk_audio_set_paused, (int paused), { Module.lkAudio.hold("paused", !!paused); });
// clang-format on

// clang-format off
EM_JS(void, lk_audio_close, (), {
    var A = Module.lkAudio;
    if (!A || !A.ctx) return;
    ["pointerdown", "mousedown", "touchend", "keydown"].forEach(function(t) {
        document.removeEventListener(t, A.unlock, true);
    });
    document.removeEventListener("visibilitychange", A.visibility);
    A.ctx.close().catch(function() {});
    Module.lkAudio = null;
});
// clang-format on

}  // namespace

WebAudio::WebAudio() {
    available_ = lk_audio_init() != 0;
    if (!available_) log_warning("audio: this browser has no WebAudio; the game is silent");
}

WebAudio::~WebAudio() {
    if (available_) lk_audio_close();
}

void WebAudio::play(const std::string& name, const SoundClip& clip, float volume, float pitch, bool loop) {
    if (!available_) return;
    if (!clip) {
        lk_audio_stop(name.c_str());
        return;
    }
    // Written as a negation so that NaN is caught along with zero and negative pitch; infinity
    // needs the second test.
    if (!(pitch > 0) || !std::isfinite(pitch)) {
        log_warning("audio: '" + name + "' asked for pitch " + std::to_string(pitch) + "; played at 1");
        pitch = 1;
    }
    // Volume 1.5 becomes 1 and -0.2 becomes 0, while NaN or infinity plays at full volume. Pitch
    // is cut to its range as well, so 20 is played at 8.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    lk_audio_play(name.c_str(), clip->file.c_str(), v, std::clamp(pitch, kMinPitch, kMaxPitch), loop ? 1 : 0);
}

void WebAudio::stop(const std::string& name) {
    if (available_) lk_audio_stop(name.c_str());
}

void WebAudio::stop_all() {
    if (available_) lk_audio_stop_all();
}

bool WebAudio::is_playing(const std::string& name) const {
    return available_ && lk_audio_is_playing(name.c_str()) != 0;
}

// The flag is kept even without WebAudio, so paused() still follows the game's calls.
void WebAudio::pause_all() {
    if (paused_) return;
    paused_ = true;
    if (available_) lk_audio_set_paused(1);
}

void WebAudio::resume_all() {
    if (!paused_) return;
    paused_ = false;
    if (available_) lk_audio_set_paused(0);
}

}  // namespace lk
