#pragma once
// The audio device and its channels. One AudioSystem per World; it opens the device when it is
// made. With no device (no sound card, the dummy driver of headless runs, or AudioMode::Silent)
// it runs silent: everything works and keeps its bookkeeping on the World's clock, nothing is
// heard, and the only trace is one plain log line.
//
// Channels: 16 belong to sources (one each while the source lives, so a looping source keeps its
// own), 32 play one-shot effects.
#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_feed.h"
#include "engine/core/live.h"
#include "engine/core/system.h"

namespace bc {

class World;
namespace audio_detail {
class Backend;
}

enum class AudioMode {
  Auto,    // the device, unless SDL_AUDIODRIVER is "dummy" or there is none
  Silent,  // never open the device
  Device,  // open the device even with the dummy driver (tests of the mixer path)
};

struct AudioOptions {
  AudioMode mode = AudioMode::Auto;
};

class AudioSystem : public EngineSystem, public Object {
 public:
  static constexpr int kSourceChannels = 16;
  static constexpr int kEffectChannels = 32;

  explicit AudioSystem(World& world, AudioOptions options = {});
  ~AudioSystem() override;

  /// True when no device is open.
  [[nodiscard]] bool silent() const;
  /// The clip at a resource path ('@' allowed), loaded once; null with one error line naming the
  /// path when it is missing or cannot be decoded.
  [[nodiscard]] std::shared_ptr<const AudioClip> clip(std::string_view path);
  /// One-shot effects playing now, of every source.
  [[nodiscard]] int effects_playing() const;
  /// Told of every one-shot asked for (clip path, volume), heard or not; a replay recorder
  /// keeps them. One listener; an empty function removes it.
  void set_effect_listener(std::function<void(const std::string&, float)> listener) {
    effect_listener_ = std::move(listener);
  }

  /// What a feed must deliver.
  [[nodiscard]] AudioOutputFormat output_format() const;
  /// Plays a feed on a source channel of its own until stop_feed; -1 when every source channel
  /// is taken. Running silent, the feed is pulled on the real clock and its samples dropped.
  int play_feed(std::shared_ptr<AudioFeed> feed, float volume);
  void set_feed_volume(int channel, float volume);
  /// Silent at once: the feed is not pulled again once this returns.
  void stop_feed(int channel);
  /// Feeds between play_feed and stop_feed (a video's sound); music may step back for them.
  [[nodiscard]] int feeds_playing() const;

  void frame_update(float dt) override;

 private:
  friend class AudioSource;
  static constexpr int kChannels = kSourceChannels + kEffectChannels;

  int acquire_channel();
  void release_channel(int channel);
  void play(int channel, const AudioClip& clip, bool loop, float volume);
  void halt(int channel);
  void pause(int channel);
  void resume(int channel);
  void set_volume(int channel, float volume);
  [[nodiscard]] bool busy(int channel) const;

  bool play_effect(uint64_t owner, const AudioClip& clip, float base_volume, float scale);
  void stop_effects(uint64_t owner);
  void set_effects_volume(uint64_t owner, float base_volume);
  [[nodiscard]] int effects_playing(uint64_t owner) const;

  World& world_;
  std::function<void(const std::string&, float)> effect_listener_;
  std::unique_ptr<audio_detail::Backend> backend_;
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::array<bool, kSourceChannels> source_in_use_{};
  std::array<bool, kSourceChannels> feed_on_channel_{};
  std::array<uint64_t, kChannels> effect_owner_{};
  std::array<float, kChannels> effect_scale_{};
};

}  // namespace bc
