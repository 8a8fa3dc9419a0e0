// The SDL2_mixer backend: the only file of the game that knows SDL's audio API.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace bc::audio_detail {

struct Sound {
  Mix_Chunk* chunk = nullptr;
};

namespace {

// The mixer sums channels with hard clipping; a crash stacks a dozen full-scale hits at once, so
// every channel plays with headroom. A volume of 1 maps to this share of the mixer's range.
constexpr float kHeadroom = 0.55f;

int mixer_volume(float v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * kHeadroom * MIX_MAX_VOLUME));
}

// A feed plays as an effect on a channel that loops silence: the effect writes the feed's samples
// over the silence, then the channel's volume and the mix apply as to any clip.
struct FeedSlot {
  std::shared_ptr<AudioFeed> feed;
  int channels = 2;
};

void feed_effect(int, void* stream, int len, void* slot) {
  auto* s = static_cast<FeedSlot*>(slot);
  s->feed->pull(static_cast<int16_t*>(stream), len / static_cast<int>(sizeof(int16_t)) / s->channels);
}

class MixerBackend : public Backend {
 public:
  explicit MixerBackend(int channels) : feeds_(static_cast<size_t>(channels)) {
    Uint16 sample_format = 0;
    Mix_QuerySpec(&format_.rate, &sample_format, &format_.channels);
    s16_ = sample_format == AUDIO_S16SYS;
    // 12 KiB: whole frames for 1, 2, 4, 6 or 8 channels.
    silent_bytes_.assign(12288, 0);
    silence_ = Mix_QuickLoad_RAW(silent_bytes_.data(), static_cast<Uint32>(silent_bytes_.size()));
  }
  ~MixerBackend() override {
    Mix_HaltChannel(-1);
    feeds_.clear();
    if (silence_) Mix_FreeChunk(silence_);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  [[nodiscard]] bool device_open() const override { return true; }

  Sound* load(const std::string& file, std::string& error) override {
    Mix_Chunk* c = Mix_LoadWAV(file.c_str());
    if (!c) {
      error = Mix_GetError();
      return nullptr;
    }
    return new Sound{c};
  }
  void release(Sound* s) override {
    if (!s) return;
    Mix_FreeChunk(s->chunk);
    delete s;
  }
  void play(int channel, Sound* s, double, bool loop, float volume) override {
    if (!s) return;
    Mix_Volume(channel, mixer_volume(volume));
    Mix_PlayChannel(channel, s->chunk, loop ? -1 : 0);
  }
  void halt(int channel) override {
    // Halting takes the audio lock and drops the channel's effects: the feed is not pulled again.
    Mix_HaltChannel(channel);
    feeds_[static_cast<size_t>(channel)].feed.reset();
  }
  void pause(int channel) override { Mix_Pause(channel); }
  void resume(int channel) override { Mix_Resume(channel); }
  void set_volume(int channel, float volume) override { Mix_Volume(channel, mixer_volume(volume)); }
  [[nodiscard]] bool busy(int channel) const override { return Mix_Playing(channel) != 0; }

  [[nodiscard]] AudioOutputFormat output_format() const override { return format_; }
  void play_feed(int channel, std::shared_ptr<AudioFeed> feed, float volume) override {
    halt(channel);
    if (!feed || !silence_ || !s16_) return;  // the device was opened for signed 16-bit samples
    FeedSlot& slot = feeds_[static_cast<size_t>(channel)];
    slot.feed = std::move(feed);
    slot.channels = std::max(1, format_.channels);
    Mix_Volume(channel, mixer_volume(volume));
    Mix_PlayChannel(channel, silence_, -1);
    Mix_RegisterEffect(channel, feed_effect, nullptr, &slot);
  }

 private:
  AudioOutputFormat format_;
  bool s16_ = false;
  std::vector<FeedSlot> feeds_;
  std::vector<Uint8> silent_bytes_;
  Mix_Chunk* silence_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> open_mixer(int channels, int reserved, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);  // WAV needs nothing; without Ogg support .ogg clips fail to load, logged then
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(channels);
  Mix_ReserveChannels(reserved);
  return std::make_unique<MixerBackend>(channels);
}

}  // namespace bc::audio_detail
