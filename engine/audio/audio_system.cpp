/*
 * Owns the clip cache and divides the backend's channels: those below kSourceChannels are reserved
 * one at a time by sources and feeds, the rest are shared by one-shot effects. The constructor
 * settles on a mixer or a silent backend, and after that playback calls go the same way for both.
 * A channel from acquire_channel stays taken until release_channel, while an effect channel
 * becomes free as soon as its sound ends.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cstdlib>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"

namespace bc {

AudioSystem::AudioSystem(World& world, AudioOptions options) : world_(world) {
  std::string why;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  bool dummy = driver && std::string_view(driver) == "dummy";
  if (options.mode == AudioMode::Silent) {
    why = "silent mode";
  } else if (options.mode == AudioMode::Auto && dummy) {
    why = "dummy audio driver";
  } else {
    std::string error;
    backend_ = audio_detail::open_mixer(kChannels, kSourceChannels, error);
    if (!backend_) why = "no audio device: " + error;
  }
  if (!backend_) {
    log::info("audio: running silent (", why, ")");
    // The clock holds a reference to the World, so the World must outlive this backend.
    backend_ = audio_detail::make_silent(kChannels, [&w = world_] { return w.unscaled_time(); });
  }
}

AudioSystem::~AudioSystem() {
  // Channels are halted before samples are released, so nothing is still playing from memory about
  // to go.
  for (int ch = 0; ch < kChannels; ++ch) backend_->halt(ch);
  // Clips may outlive the device in someone's hands: they keep their facts, lose their samples.
  for (auto& [_, c] : clips_)
    if (c) {
      backend_->release(c->sound_);
      c->sound_ = nullptr;
    }
}

bool AudioSystem::silent() const { return !backend_->device_open(); }

std::shared_ptr<const AudioClip> AudioSystem::clip(std::string_view ref) {
  std::string path(resources::strip_ref(ref));
  // A null entry is an earlier failure and is returned as such, without another search or log
  // line.
  if (auto it = clips_.find(path); it != clips_.end()) return it->second;
  auto& slot = clips_[path];  // a failure is remembered: one error line per path
  auto file = resources::find(path);
  if (!file || (file->extension() != ".wav" && file->extension() != ".ogg")) {
    log::error("audio: no sound clip \"", path, "\" (.wav or .ogg) under any resource root");
    return nullptr;
  }
  SoundInfo info;
  std::string error;
  if (!read_sound_info(file->string(), info, error)) {
    log::error("audio: sound clip \"", path, "\" (", file->string(), "): ", error);
    return nullptr;
  }
  audio_detail::Sound* sound = backend_->load(file->string(), error);
  // A null sound is an error only with a device open. The silent backend decodes nothing, and its
  // clips still carry the length read from the header.
  if (!sound && backend_->device_open()) {
    log::error("audio: sound clip \"", path, "\" (", file->string(), ") cannot be decoded: ", error);
    return nullptr;
  }
  auto c = std::make_shared<AudioClip>();
  c->path_ = path;
  c->frequency_ = info.frequency;
  c->channels_ = info.channels;
  c->length_ = static_cast<float>(info.seconds());
  c->sound_ = sound;
  slot = c;
  return c;
}

// Hands out the lowest free reserved channel, or -1 when all are taken. The flag, not busy(),
// marks it as taken, so a stopped source keeps its channel.
int AudioSystem::acquire_channel() {
  for (int ch = 0; ch < kSourceChannels; ++ch)
    if (!source_in_use_[ch]) {
      source_in_use_[ch] = true;
      return ch;
    }
  return -1;
}

void AudioSystem::release_channel(int channel) {
  // Callers may pass the -1 of a channel they never got; effect channels are refused too.
  if (channel < 0 || channel >= kSourceChannels) return;
  // Halting comes before the channel is marked free, so its next holder does not inherit the old
  // sound or feed.
  backend_->halt(channel);
  source_in_use_[channel] = false;
  feed_on_channel_[channel] = false;
}

void AudioSystem::play(int channel, const AudioClip& clip, bool loop, float volume) {
  // The length goes along because a silent run has no samples to tell when the clip ends.
  backend_->play(channel, clip.sound_, clip.length(), loop, volume);
}
void AudioSystem::halt(int channel) { backend_->halt(channel); }
void AudioSystem::pause(int channel) { backend_->pause(channel); }
void AudioSystem::resume(int channel) { backend_->resume(channel); }
void AudioSystem::set_volume(int channel, float volume) { backend_->set_volume(channel, volume); }
bool AudioSystem::busy(int channel) const { return backend_->busy(channel); }

bool AudioSystem::play_effect(uint64_t owner, const AudioClip& clip, float base_volume, float scale) {
  for (int ch = kSourceChannels; ch < kChannels; ++ch) {
    if (backend_->busy(ch)) continue;
    // The owner stays recorded after the sound ends by itself, until stop_effects or the next
    // effect on this channel replaces it. That is why counting and volume changes also test
    // busy().
    effect_owner_[ch] = owner;
    // Kept apart from the base volume so that set_effects_volume can multiply again: scale 0.8
    // gives 0.4 at base 0.5 and 0.8 at base 1.
    effect_scale_[ch] = scale;
    backend_->play(ch, clip.sound_, clip.length(), false, base_volume * scale);
    return true;
  }
  return false;  // all effect channels busy: this one is dropped
}

void AudioSystem::stop_effects(uint64_t owner) {
  for (int ch = kSourceChannels; ch < kChannels; ++ch)
    if (effect_owner_[ch] == owner) {
      backend_->halt(ch);
      effect_owner_[ch] = 0;
    }
}

void AudioSystem::set_effects_volume(uint64_t owner, float base_volume) {
  for (int ch = kSourceChannels; ch < kChannels; ++ch)
    if (effect_owner_[ch] == owner && backend_->busy(ch)) backend_->set_volume(ch, base_volume * effect_scale_[ch]);
}

int AudioSystem::effects_playing(uint64_t owner) const {
  int n = 0;
  for (int ch = kSourceChannels; ch < kChannels; ++ch)
    if (effect_owner_[ch] == owner && backend_->busy(ch)) ++n;
  return n;
}

int AudioSystem::effects_playing() const {
  int n = 0;
  for (int ch = kSourceChannels; ch < kChannels; ++ch)
    if (backend_->busy(ch)) ++n;
  return n;
}

AudioOutputFormat AudioSystem::output_format() const { return backend_->output_format(); }

// Takes a channel from the same pool as the sources and returns it, or -1 with the feed not
// played. The caller must hand the channel to stop_feed, as the feed goes on until it is halted.
int AudioSystem::play_feed(std::shared_ptr<AudioFeed> feed, float volume) {
  const int channel = acquire_channel();
  if (channel < 0) return channel;
  feed_on_channel_[channel] = true;
  backend_->play_feed(channel, std::move(feed), volume);
  return channel;
}

void AudioSystem::set_feed_volume(int channel, float volume) {
  if (channel >= 0 && channel < kSourceChannels) backend_->set_volume(channel, volume);
}

void AudioSystem::stop_feed(int channel) { release_channel(channel); }

int AudioSystem::feeds_playing() const {
  // Counts channels given to feeds and not yet released, whether or not they are sounding.
  return static_cast<int>(std::count(feed_on_channel_.begin(), feed_on_channel_.end(), true));
}

void AudioSystem::frame_update(float) { backend_->tick(); }

}  // namespace bc
