// The SDL2_mixer backend: the only file of the game that knows SDL's audio API.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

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

class MixerBackend : public Backend {
 public:
  ~MixerBackend() override {
    Mix_HaltChannel(-1);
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
  void halt(int channel) override { Mix_HaltChannel(channel); }
  void pause(int channel) override { Mix_Pause(channel); }
  void resume(int channel) override { Mix_Resume(channel); }
  void set_volume(int channel, float volume) override { Mix_Volume(channel, mixer_volume(volume)); }
  [[nodiscard]] bool busy(int channel) const override { return Mix_Playing(channel) != 0; }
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
  return std::make_unique<MixerBackend>();
}

}  // namespace bc::audio_detail
