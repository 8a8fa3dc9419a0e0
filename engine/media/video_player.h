#pragma once
// A video player component: plays its address into a picture the UI draws ("runtime:video/N",
// given to the Image on the same object), on the real clock so a frozen game still plays it.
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

  VideoPlayer();
  ~VideoPlayer() override;

  void play();
  void stop();
  [[nodiscard]] bool is_playing() const { return stream_ != nullptr; }
  /// The name the frames go under; an Image's sprite on this object is set to it.
  [[nodiscard]] const std::string& picture() const { return picture_; }
  [[nodiscard]] int frames_shown() const { return frames_shown_; }
  /// Called once when a video has played to its end (or could not be played: ok false).
  std::function<void(bool ok)> on_finished;

  void update() override;
  void on_disable() override { stop(); }

 private:
  std::unique_ptr<media::VideoStream> stream_;
  std::string picture_;
  double clock_ = 0;
  int frames_shown_ = 0;
};

}  // namespace bc
