#pragma once
// A sound player on an object: one clip of its own (looping or not) on a channel it keeps for
// its life, plus any number of one-shot effects on the shared effect channels. Volume and mute
// apply to both at once. Works the same when the AudioSystem runs silent.
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/live.h"

namespace bc {

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  [[nodiscard]] const AudioClipRef& clip() const { return clip_; }
  /// A different clip stops the source's own clip (one-shots play on); play() starts the new one.
  void set_clip(AudioClipRef clip);
  [[nodiscard]] float volume() const { return volume_; }
  /// 0..1, at once for everything the source plays.
  void set_volume(float v);
  [[nodiscard]] bool mute() const { return mute_; }
  void set_mute(bool m);
  [[nodiscard]] bool loop() const { return loop_; }
  /// Takes effect at the next play().
  void set_loop(bool l) { loop_ = l; }
  [[nodiscard]] bool play_on_awake() const { return play_on_awake_; }
  void set_play_on_awake(bool p) { play_on_awake_ = p; }

  /// Plays the clip from its start (restarting it if it plays). Ignored, with an error line,
  /// while the source is disabled or its object inactive; a missing clip plays nothing.
  void play();
  /// Stops the clip and every one-shot of this source.
  void stop();
  /// Holds the clip where it is; unpause() goes on from there.
  void pause();
  void unpause();
  /// The clip is sounding: false once a clip that does not loop has ended, and while paused.
  [[nodiscard]] bool is_playing() const;
  [[nodiscard]] bool is_paused() const { return paused_; }

  /// Plays a clip once over whatever plays, at volume × volume_scale; dropped when every effect
  /// channel is busy.
  void play_one_shot(const AudioClipRef& clip, float volume_scale = 1);
  /// One-shots of this source still sounding.
  [[nodiscard]] int one_shots_playing() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend void register_audio_types();
  [[nodiscard]] AudioSystem* audio() const;
  [[nodiscard]] float effective_volume() const;
  void halt_own();

  AudioClipRef clip_;
  float volume_ = 1;
  bool mute_ = false;
  bool loop_ = false;
  bool play_on_awake_ = true;

  mutable Ref<AudioSystem> system_;  // found on first use
  int channel_ = -1;
  bool started_ = false;  // play() ran and no stop since
  bool paused_ = false;
  uint64_t tag_;
};

}  // namespace bc
