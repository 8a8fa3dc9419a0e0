#pragma once
// Inside the audio room: where samples go. The mixer backend drives SDL2_mixer channels; the
// silent one keeps the same channel bookkeeping on the World's clock, so a run without a
// device (headless, no sound card) behaves the same and replays exactly; its feeds are pulled on
// the clock and their samples dropped.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_feed.h"

namespace bc::audio_detail {

struct Sound;

class Backend {
 public:
  virtual ~Backend() = default;
  [[nodiscard]] virtual bool device_open() const = 0;
  /// Decoded samples of a file; null with `error` set. The silent backend decodes nothing and
  /// returns null without an error.
  virtual Sound* load(const std::string& file, std::string& error) = 0;
  virtual void release(Sound* s) = 0;
  /// Starts a sound on a channel, replacing what it played.
  virtual void play(int channel, Sound* s, double length, bool loop, float volume) = 0;
  virtual void halt(int channel) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual void set_volume(int channel, float volume) = 0;
  /// Playing or paused.
  [[nodiscard]] virtual bool busy(int channel) const = 0;

  [[nodiscard]] virtual AudioOutputFormat output_format() const = 0;
  /// Plays a feed on a channel until the channel is halted; after halt returns the feed is
  /// never pulled again.
  virtual void play_feed(int channel, std::shared_ptr<AudioFeed> feed, float volume) = 0;
  /// Once a frame: the silent backend pulls its feeds at the clock's pace and drops the samples.
  virtual void tick() {}
};

/// Opens the device with `channels` mixer channels, the first `reserved` kept for sources;
/// null with `error` set when there is no device.
std::unique_ptr<Backend> open_mixer(int channels, int reserved, std::string& error);
std::unique_ptr<Backend> make_silent(int channels, std::function<double()> clock);

}  // namespace bc::audio_detail
