// Audio on SDL_mixer: one mixer channel per sound name, so a name never
// overlaps itself; pitch by resampling the decoded clip (linear
// interpolation, made once per clip and pitch, kept for the program's life);
// pause and resume of every channel.
//
// Opening: the driver SDL picks (or SDL_AUDIODRIVER). When no device opens,
// the output falls back to SDL's dummy driver (sound is mixed and dropped)
// and says so once. Should even that fail, sounds are only tracked: they
// count as playing for their length and nothing is heard.
//
// Streaming: a looped sound of 30 s or more at its own pitch (the music) is
// played from its file through SDL_mixer's one music stream instead of being
// decoded whole; a second such sound while the stream is taken is decoded.
//
// Decoding: a clip is decoded on a worker thread the first time it is
// played (a long music track takes a tenth of a second or more, which would
// otherwise stall that frame). Until its decode is in, the sound counts as
// playing and keeps the device open; poll(), called by the loop after each
// wait, starts it (held if output is paused) or reports why it cannot play.
// The worker wakes a waiting loop with an SDL event when a decode is done,
// and so does every channel that ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/services/audio.h"

struct Mix_Chunk;
struct _Mix_Music;
typedef struct _Mix_Music Mix_Music;

namespace lk {

// Interleaved signed 16-bit frames played `pitch` times as fast (linear
// interpolation): floor(frames / pitch) frames out.
std::vector<std::int16_t> resample_frames(const std::int16_t* samples, std::size_t frames, int channels, double pitch);

class SdlMixerAudio final : public Audio {
public:
    SdlMixerAudio();
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    void play(const std::string& name, const SoundClip& clip, float volume, float pitch, bool loop) override;
    void stop(const std::string& name) override;
    void stop_all() override;
    bool is_playing(const std::string& name) const override;
    void pause_all() override;
    void resume_all() override;
    bool paused() const override { return paused_; }

    // Closes the device while no channel plays or is paused: an open device's
    // thread wakes for every buffer even in silence. The next play opens it
    // again. Called by the loop when it is about to sleep.
    void suspend_if_silent();
    bool suspended() const { return suspended_; }

    // Takes in the decodes the worker has finished: starts the sounds that
    // were waiting for them and logs the clips that cannot be decoded.
    void poll();
    // Waits until every decode asked for is done, then polls (tests, tools).
    void wait_for_decodes();
    // The SDL event type pushed when a decode is done or a channel ends, so
    // that a loop waiting for events comes round to poll() and to
    // suspend_if_silent().
    static std::uint32_t wake_event();

    // Whether a device (real or dummy) is mixing, and which driver it is.
    bool output_open() const { return open_; }
    // The name whose sound plays through the music stream; empty: none.
    const std::string& streamed() const { return streamed_; }
    const std::string& driver() const { return driver_; }
    bool fell_back() const { return fell_back_; }

private:
    struct Resampled {
        std::vector<std::int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    struct Tracked {         // no output at all: time-based stand-in
        double ends_at = 0;  // 0: until stopped
    };
    struct Waiting {  // played before its clip was decoded
        std::string file;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
    };
    struct Decode {
        std::string file;
        std::string clip_name;
        Mix_Chunk* chunk = nullptr;  // null: failed, `error` says why
        std::string error;
    };
    bool try_open();
    bool resume_output();
    void free_chunks();
    void free_music();
    bool stream(const std::string& name, const SoundClip& clip, float volume);
    Mix_Chunk* pitched(const std::string& file, Mix_Chunk* base, float pitch);
    void start(const std::string& name, Mix_Chunk* base, const std::string& file, float volume, float pitch, bool loop);
    void ask_decode(const std::string& file, const std::string& clip_name);
    void decode_loop();
    void stop_worker();
    int channel_for(const std::string& name);

    bool open_ = false;
    bool fell_back_ = false;
    bool paused_ = false;
    bool suspended_ = false;
    bool subsystem_ = false;  // SDL's audio subsystem initialised by this output
    std::string driver_;
    int frequency_ = 0;
    int channels_ = 0;
    std::uint16_t format_ = 0;
    std::map<std::string, int> channel_of_;
    std::map<std::string, Mix_Chunk*> chunks_;                    // by file; null: failed to load
    std::map<std::pair<std::string, int>, Resampled> resampled_;  // by file and pitch in thousandths
    std::map<std::string, Tracked> tracked_;
    std::map<std::string, Waiting> waiting_;  // by sound name
    std::set<std::string> decoding_;          // files asked of the worker and not yet polled in
    Mix_Music* music_ = nullptr;              // the open stream, kept while the device is
    std::string music_file_;
    std::string streamed_;                // the name playing through it
    std::set<std::string> not_streamed_;  // files found short or unreadable as a stream

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Decode> jobs_;
    std::vector<Decode> done_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;  // started by the first decode
};

}  // namespace lk
