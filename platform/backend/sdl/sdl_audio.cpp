#include "platform/backend/sdl/sdl_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/log.h"

namespace lk {

namespace {

constexpr int kFrequency = 44100;
// 46 ms a buffer: the device's thread wakes 21 times a second while music
// plays (half the cost of 1024 frames, most of which is the wake-up itself),
// and a tap's sound still starts well within what a player notices.
constexpr int kBufferFrames = 2048;
constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 8.0f;
// A looped sound at least this long is streamed from its file rather than
// decoded whole: a minute of stereo music is 10 MiB of samples (decoding as
// it plays costs the audio thread about 0.2 % of a core more).
constexpr double kStreamSeconds = 30.0;

double seconds_now() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

// Pitch in thousandths, as clips are resampled: 1000 plays the clip as it is.
int pitch_milli(float pitch) {
    return static_cast<int>(std::lround(std::clamp(pitch, kMinPitch, kMaxPitch) * 1000.0f));
}

// The event that wakes the loop from its wait: a decode is in, or a channel
// ended (so a device left open for that sound can close while the loop is
// idle). Registered once, by the first output that opens; SDL_mixer's end
// callback carries no context.
Uint32 wake_event_type() {
    static const Uint32 type = [] {
        const Uint32 t = SDL_RegisterEvents(1);
        return t == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : t;
    }();
    return type;
}

void push_wake() {
    SDL_Event e{};
    e.type = wake_event_type();
    SDL_PushEvent(&e);
}

// On SDL's audio thread, or the caller's for a halt.
void channel_finished(int) { push_wake(); }

}  // namespace

std::vector<std::int16_t> resample_frames(const std::int16_t* src, std::size_t in_frames, int channels, double pitch) {
    std::vector<std::int16_t> out;
    if (!src || in_frames == 0 || channels <= 0 || !(pitch > 0)) return out;
    const auto out_frames = static_cast<std::size_t>(std::floor(static_cast<double>(in_frames) / pitch));
    const auto ch = static_cast<std::size_t>(channels);
    out.resize(out_frames * ch);
    for (std::size_t i = 0; i < out_frames; ++i) {
        const double pos = static_cast<double>(i) * pitch;
        const auto a = std::min(static_cast<std::size_t>(pos), in_frames - 1);
        const std::size_t b = std::min(a + 1, in_frames - 1);
        const double t = pos - static_cast<double>(a);
        for (std::size_t c = 0; c < ch; ++c) {
            const double s = src[a * ch + c] * (1 - t) + src[b * ch + c] * t;
            out[i * ch + c] = static_cast<std::int16_t>(std::lround(std::clamp(s, -32768.0, 32767.0)));
        }
    }
    return out;
}

SdlMixerAudio::SdlMixerAudio() {
    if (try_open()) return;
    const std::string first_error = SDL_GetError();
    static bool told = false;
    if (!told) {
        log_warning("audio: no output device (" + first_error +
                    "); falling back to the dummy driver, nothing is heard");
        told = true;
    }
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    fell_back_ = true;
    if (!try_open()) log_warning(std::string("audio: the dummy driver failed too (") + SDL_GetError() + "); silent");
    // Only this device needed it; a later open tries the real driver again.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

bool SdlMixerAudio::try_open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // The format stays signed 16-bit so clips can be resampled in place.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", error.c_str());
        return false;
    }
    int channels = 0;
    Mix_QuerySpec(&frequency_, &format_, &channels);
    channels_ = channels;
    if (const char* d = SDL_GetCurrentAudioDriver()) driver_ = d;
    subsystem_ = true;
    wake_event_type();
    Mix_ChannelFinished(channel_finished);
    Mix_AllocateChannels(16);
    // SDL_mixer marks a paused channel with the tick count, and a count of 0
    // (the first millisecond after SDL started) reads as "not paused".
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    open_ = true;
    return true;
}

SdlMixerAudio::~SdlMixerAudio() {
    stop_worker();
    for (const Decode& d : done_)
        if (d.chunk) Mix_FreeChunk(d.chunk);
    done_.clear();
    if (open_) Mix_HaltChannel(-1);
    free_chunks();
    free_music();
    if (open_) Mix_CloseAudio();
    // Closed while silent or not reopened, the subsystem is still ours.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerAudio::free_chunks() {
    // These chunks point into r.samples, so each is freed before clear() releases the samples.
    for (auto& [key, r] : resampled_)
        if (r.chunk) Mix_FreeChunk(r.chunk);
    resampled_.clear();
    for (auto& [file, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    chunks_.clear();
}

void SdlMixerAudio::free_music() {
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    music_file_.clear();
    streamed_.clear();
}

void SdlMixerAudio::suspend_if_silent() {
    // A decode needs the device's format, and its sound is about to play.
    if (!open_ || Mix_Playing(-1) != 0 || Mix_PlayingMusic() != 0 || !decoding_.empty() || !waiting_.empty()) return;
    // Closing the device closes the stream's decoder too.
    free_music();
    Mix_CloseAudio();
    open_ = false;
    suspended_ = true;
}

bool SdlMixerAudio::resume_output() {
    if (!suspended_) return open_;
    const int frequency = frequency_, channels = channels_;
    const std::uint16_t format = format_;
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        log_warning(std::string("audio: the output did not open again (") + SDL_GetError() + "); silent");
        suspended_ = false;
        return false;
    }
    suspended_ = false;
    open_ = true;
    Mix_ChannelFinished(channel_finished);
    int got_channels = 0;
    Mix_QuerySpec(&frequency_, &format_, &got_channels);
    channels_ = got_channels;
    // Decoded clips are in the output's format: another format needs them again.
    if (frequency_ != frequency || format_ != format || channels_ != channels) free_chunks();
    Mix_AllocateChannels(std::max(16, static_cast<int>(channel_of_.size()) * 2));
    return true;
}

Mix_Chunk* SdlMixerAudio::pitched(const std::string& file, Mix_Chunk* base, float pitch) {
    const int milli = pitch_milli(pitch);
    if (milli == 1000) return base;
    if (format_ != AUDIO_S16SYS || channels_ <= 0) {
        static bool told = false;
        if (!told) log_warning("audio: the output format cannot be resampled; pitch is ignored");
        told = true;
        return base;
    }
    Resampled& r = resampled_[{file, milli}];
    if (!r.chunk) {
        const std::size_t frames = base->alen / (sizeof(std::int16_t) * static_cast<std::size_t>(channels_));
        r.samples =
            resample_frames(reinterpret_cast<const std::int16_t*>(base->abuf), frames, channels_, milli / 1000.0);
        if (r.samples.empty()) return nullptr;
        r.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(r.samples.data()),
                                    static_cast<Uint32>(r.samples.size() * sizeof(std::int16_t)));
    }
    return r.chunk;
}

void SdlMixerAudio::start(const std::string& name, Mix_Chunk* base, const std::string& file, float volume, float pitch,
                          bool loop) {
    Mix_Chunk* chunk = pitched(file, base, pitch);
    if (!chunk) return;
    const int ch = channel_for(name);
    Mix_Volume(ch, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        log_warning("audio: cannot play '" + name + "': " + Mix_GetError());
        return;
    }
    if (paused_) Mix_Pause(ch);
}

bool SdlMixerAudio::stream(const std::string& name, const SoundClip& clip, float volume) {
    if (!streamed_.empty() && streamed_ != name) return false;  // the one stream is taken
    if (!music_ || music_file_ != clip->file) {
        if (not_streamed_.count(clip->file)) return false;
        // Opening reads the file's headers only (about a millisecond for a long Ogg track).
        Mix_Music* m = Mix_LoadMUS(clip->file.c_str());
        if (!m || Mix_MusicDuration(m) < kStreamSeconds) {
            // Short, of unknown length, or unreadable as a stream: decoded whole,
            // which also reports a file that cannot be read.
            if (m) Mix_FreeMusic(m);
            not_streamed_.insert(clip->file);
            return false;
        }
        free_music();
        music_ = m;
        music_file_ = clip->file;
    }
    Mix_VolumeMusic(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
    if (Mix_PlayMusic(music_, -1) != 0) {
        log_warning("audio: cannot play '" + name + "': " + Mix_GetError());
        return true;
    }
    streamed_ = name;
    if (paused_) Mix_PauseMusic();
    return true;
}

void SdlMixerAudio::ask_decode(const std::string& file, const std::string& clip_name) {
    if (!decoding_.insert(file).second) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back({file, clip_name, nullptr, {}});
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { decode_loop(); });
    changed_.notify_all();
}

// The worker: only SDL_mixer's decoders run here (into the output's format,
// which cannot change while a decode is asked for); channels, the maps and
// the log stay on the game's thread.
void SdlMixerAudio::decode_loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Decode d = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        d.chunk = Mix_LoadWAV(d.file.c_str());
        if (!d.chunk) d.error = Mix_GetError();
        lock.lock();
        done_.push_back(std::move(d));
        lock.unlock();
        // Woken after the decode is there to poll, and before it counts as
        // done: wait_for_decodes() returns with every wake-up already sent.
        push_wake();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

std::uint32_t SdlMixerAudio::wake_event() { return wake_event_type(); }

void SdlMixerAudio::stop_worker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void SdlMixerAudio::poll() {
    if (decoding_.empty()) return;  // nothing asked of the worker: no lock
    std::vector<Decode> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_.empty()) return;
        done.swap(done_);
    }
    for (Decode& d : done) {
        decoding_.erase(d.file);
        chunks_[d.file] = d.chunk;
        if (!d.chunk) log_warning("audio: cannot play '" + d.clip_name + "': " + d.error);
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (it->second.file != d.file) {
                ++it;
                continue;
            }
            const std::string name = it->first;
            const Waiting w = it->second;
            it = waiting_.erase(it);
            if (d.chunk) start(name, d.chunk, w.file, w.volume, w.pitch, w.loop);
        }
    }
}

void SdlMixerAudio::wait_for_decodes() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }
    poll();
}

// Numbers are given out in order and kept after a stop, so a name returns to the same channel. The
// seventeenth name gets number 16, which grows a pool of 16 to 32.
int SdlMixerAudio::channel_for(const std::string& name) {
    auto it = channel_of_.find(name);
    if (it != channel_of_.end()) return it->second;
    const int ch = static_cast<int>(channel_of_.size());
    if (ch >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(std::max(16, ch * 2));
    channel_of_.emplace(name, ch);
    return ch;
}

void SdlMixerAudio::play(const std::string& name, const SoundClip& clip, float volume, float pitch, bool loop) {
    if (!(pitch > 0)) {
        log_warning("audio: pitch of '" + name + "' must be positive; not played");
        return;
    }
    stop(name);
    if (!clip) return;
    const float vol = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
    if (suspended_) resume_output();
    if (!open_) {
        const double len = clip->length_seconds / pitch;
        tracked_[name] = {loop || len <= 0 ? 0 : seconds_now() + len};
        return;
    }
    if (loop && pitch_milli(pitch) == 1000 && stream(name, clip, vol)) return;
    auto it = chunks_.find(clip->file);
    if (it == chunks_.end()) {
        waiting_[name] = {clip->file, vol, pitch, loop};
        ask_decode(clip->file, clip->name);
        return;
    }
    if (it->second) start(name, it->second, clip->file, vol, pitch, loop);
}

void SdlMixerAudio::stop(const std::string& name) {
    tracked_.erase(name);
    waiting_.erase(name);
    if (!open_) return;
    if (!streamed_.empty() && name == streamed_) {
        Mix_HaltMusic();
        streamed_.clear();
    }
    auto it = channel_of_.find(name);
    if (it != channel_of_.end()) Mix_HaltChannel(it->second);
}

void SdlMixerAudio::stop_all() {
    tracked_.clear();
    waiting_.clear();
    streamed_.clear();
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

bool SdlMixerAudio::is_playing(const std::string& name) const {
    if (!open_) {
        auto it = tracked_.find(name);
        return it != tracked_.end() && (it->second.ends_at == 0 || seconds_now() < it->second.ends_at);
    }
    if (waiting_.count(name)) return true;
    // Paused music still counts as playing too.
    if (!streamed_.empty() && name == streamed_) return Mix_PlayingMusic() != 0;
    auto it = channel_of_.find(name);
    // A paused channel still counts as playing.
    return it != channel_of_.end() && Mix_Playing(it->second) != 0;
}

void SdlMixerAudio::pause_all() {
    paused_ = true;
    if (!open_) return;
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SdlMixerAudio::resume_all() {
    paused_ = false;
    if (!open_) return;
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

}  // namespace lk
