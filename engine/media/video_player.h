#pragma once
// A video player component: plays its address into a picture the UI draws ("runtime:video/N",
// given to the Image on the same object) and its sound on a mixer channel of the World's audio
// system. Pictures follow the sound heard when there is one, else the real clock, so a frozen
// game still plays it. Running silent (headless) the sound is pulled on the clock and dropped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace bc {

namespace media {
class VideoStream;
}

class VideoPlayer : public Component {
 public:
  std::string url;
  /// Addresses come from the remote configuration: only http(s) plays unless this is set
  /// (a cached file the game wrote itself).
  bool allow_local_files = false;
  /// This player's share of the sound, 0 to 1.
  float volume = 1.0f;
  /// The game's rule for every video's sound (its switch and volume setting), asked each frame;
  /// 0 mutes. None: full volume.
  static inline std::function<float()> sound_level;

  VideoPlayer();
  ~VideoPlayer() override;

  void play();
  void stop();
  [[nodiscard]] bool is_playing() const { return stream_ != nullptr; }
  /// The name the frames go under; an Image's sprite on this object is set to it.
  [[nodiscard]] const std::string& picture() const { return picture_; }
  [[nodiscard]] int frames_shown() const { return frames_shown_; }
  /// Sound frames pulled by the mixer (or dropped running silent) in this or the last playing.
  [[nodiscard]] int64_t sound_frames() const { return sound_frames_; }
  /// The video time shown: of the sound heard, or of the real clock.
  [[nodiscard]] double clock() const { return clock_; }
  /// Called once when a video has played to its end (or could not be played: ok false).
  std::function<void(bool ok)> on_finished;

  void update() override;
  void on_disable() override { stop(); }
  void on_destroy() override { stop(); }

 private:
  void attach_sound();
  void advance_clock();
  void finish();
  [[nodiscard]] float sound_volume() const;

  std::unique_ptr<media::VideoStream> stream_;
  std::string picture_;
  double clock_ = 0;
  int frames_shown_ = 0;
  int channel_ = -1;  // the mixer channel of the sound; -1 none
  bool sound_attached_ = false;
  float applied_volume_ = -1;
  int64_t sound_frames_ = 0;
};

}  // namespace bc
