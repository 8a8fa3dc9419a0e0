/*
 * Plays one clip of its own on a reserved channel and one-shots on the shared effect channels, all
 * through the World's AudioSystem. The own clip is addressed by channel_, one-shots by tag_, so
 * each can be stopped or made louder without touching another source's sounds. The channel is
 * taken at the first play() that needs it and given back in the destructor; stopping merely halts
 * it.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace bc {
namespace {
// Starts at 1 because AudioSystem writes 0 as the owner of an effect channel it has stopped.
uint64_t next_tag() {
  static uint64_t n = 0;
  return ++n;
}
}  // namespace

AudioSource::AudioSource() : tag_(next_tag()) {}

AudioSource::~AudioSource() {
  if (AudioSystem* s = system_.get()) {
    s->stop_effects(tag_);
    s->release_channel(channel_);
  }
}

// Looks the system up again on each call until one is found, but logs its absence once per
// process.
AudioSystem* AudioSource::audio() const {
  if (AudioSystem* s = system_.get()) return s;
  system_ = world().system<AudioSystem>();
  if (!system_) {
    static bool told = false;
    if (!told) log::error("audio: this World has no AudioSystem, so audio sources stay silent");
    told = true;
  }
  return system_.get();
}

float AudioSource::effective_volume() const { return mute_ ? 0.0f : std::clamp(volume_, 0.0f, 1.0f); }

void AudioSource::set_clip(AudioClipRef clip) {
  if (clip == clip_) return;
  halt_own();
  clip_ = std::move(clip);
}

// Without a system yet, the value is just stored and play() applies it later. One-shots keep their
// own scale: at volume 0.5, one started with scale 0.8 sounds at 0.4.
void AudioSource::set_volume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  AudioSystem* s = system_.get();
  if (!s) return;
  if (channel_ >= 0) s->set_volume(channel_, effective_volume());
  s->set_effects_volume(tag_, effective_volume());
}

void AudioSource::set_mute(bool m) {
  mute_ = m;
  // Pushes the new effective volume to the channels; volume_ itself is unchanged, so unmuting
  // brings back the old level.
  set_volume(volume_);
}

void AudioSource::play() {
  if (!is_active_and_enabled()) {
    log::error("audio: AudioSource on \"", game_object().name, "\" is disabled or inactive; play() ignored");
    return;
  }
  AudioSystem* s = audio();
  if (!s || clip_.empty()) return;
  auto c = s->clip(clip_.path);
  if (!c) return;
  if (channel_ < 0) channel_ = s->acquire_channel();
  // channel_ stays -1 here, so a later play() tries again.
  if (channel_ < 0) {
    log::error("audio: all ", AudioSystem::kSourceChannels, " source channels are taken; \"", game_object().name,
               "\" stays silent");
    return;
  }
  s->play(channel_, *c, loop_, effective_volume());
  started_ = true;
  paused_ = false;
}

void AudioSource::halt_own() {
  if (AudioSystem* s = system_.get(); s && channel_ >= 0) s->halt(channel_);
  started_ = false;
  paused_ = false;
}

void AudioSource::stop() {
  halt_own();
  if (AudioSystem* s = system_.get()) s->stop_effects(tag_);
}

void AudioSource::pause() {
  if (!is_playing()) return;
  // is_playing() has already established that system_ is set and channel_ is valid.
  system_->pause(channel_);
  paused_ = true;
}

void AudioSource::unpause() {
  if (!paused_) return;
  if (AudioSystem* s = system_.get()) s->resume(channel_);
  paused_ = false;
}

bool AudioSource::is_playing() const {
  AudioSystem* s = system_.get();
  // busy() is also true for a paused channel, hence the separate test of paused_.
  return started_ && !paused_ && s && channel_ >= 0 && s->busy(channel_);
}

void AudioSource::play_one_shot(const AudioClipRef& clip, float volume_scale) {
  AudioSystem* s = audio();
  if (!s || clip.empty()) return;
  auto c = s->clip(clip.path);
  if (!c) return;
  // Told before a channel is sought, so the listener also hears of one-shots that are then
  // dropped.
  if (s->effect_listener_) s->effect_listener_(c->path(), effective_volume() * std::max(0.0f, volume_scale));
  s->play_effect(tag_, *c, effective_volume(), std::max(0.0f, volume_scale));
}

int AudioSource::one_shots_playing() const {
  AudioSystem* s = system_.get();
  return s ? s->effects_playing(tag_) : 0;
}

void AudioSource::on_enable() {
  if (play_on_awake_ && !clip_.empty()) play();
}

void AudioSource::on_disable() { stop(); }

void AudioSource::on_destroy() { stop(); }

}  // namespace bc
