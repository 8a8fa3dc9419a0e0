#include "engine/media/video_player.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/media/video_stream.h"
#include "engine/render/runtime_images.h"
#include "engine/ui/image.h"

namespace bc {

VideoPlayer::VideoPlayer() {
  static int made = 0;
  picture_ = std::string(runtime_images::kPrefix) + "video/" + std::to_string(++made);
}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::play() {
  stop();
  clock_ = 0;
  frames_shown_ = 0;
  const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (url.empty() || (!web && !allow_local_files)) {
    if (url.empty())
      log::info("video: no address to play");
    else
      log::error("video: refused \"", url, "\": only http and https addresses are played");
    if (on_finished) on_finished(false);
    return;
  }
  runtime_images::put(picture_, runtime_images::Pixels{1, 1, {0, 0, 0, 255}});
  if (Image* img = game_object().get_component<Image>()) img->sprite = picture_;
  stream_ = std::make_unique<media::VideoStream>(url);
}

void VideoPlayer::stop() { stream_.reset(); }

void VideoPlayer::update() {
  if (!stream_) return;
  clock_ += Time::unscaled_delta_time();
  media::VideoFrame f;
  if (stream_->take_frame_due(clock_, f)) {
    runtime_images::put(picture_, runtime_images::Pixels{f.width, f.height, std::move(f.rgba)});
    ++frames_shown_;
  }
  if (stream_->finished()) {
    const bool ok = !stream_->failed();
    if (!ok) log::error("video: ", stream_->error());
    stream_.reset();
    if (on_finished) on_finished(ok);
  }
}

}  // namespace bc
