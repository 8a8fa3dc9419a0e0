/*
 * Plays a video from an address into a runtime image, with its sound on a mixer channel. play()
 * opens the stream, and update() then attaches the sound, moves the clock, shows the picture due
 * and ends playback. While the sound runs it sets the clock, so the pictures follow what is heard.
 * stop() ends playback without calling on_finished; finish() calls it with the outcome.
 */
#include "engine/media/video_player.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/media/video_stream.h"
#include "engine/render/runtime_images.h"
#include "engine/ui/image.h"

namespace bc {

VideoPlayer::VideoPlayer() {
  static int made = 0;
  // The counter gives each player its own image name, so two players never draw over each other.
  picture_ = std::string(runtime_images::kPrefix) + "video/" + std::to_string(++made);
}

VideoPlayer::~VideoPlayer() {
  // Normally stopped by on_destroy; whoever still pulls the sound hears silence (the stream cuts it).
  stream_.reset();
}

void VideoPlayer::play() {
  // Comes before the resets, since stop() stores the old stream's count in sound_frames_.
  stop();
  clock_ = 0;
  frames_shown_ = 0;
  sound_frames_ = 0;
  const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (url.empty() || (!web && !allow_local_files)) {
    if (url.empty())
      log::info("video: no address to play");
    else
      log::error("video: refused \"", url, "\": only http and https addresses are played");
    if (on_finished) on_finished(false);
    return;
  }
  // One black pixel stands in until the first picture, which is put under the same name.
  runtime_images::put(picture_, runtime_images::Pixels{1, 1, {0, 0, 0, 255}});
  if (Image* img = game_object().get_component<Image>()) img->sprite = picture_;
  AudioSystem* audio = world().system<AudioSystem>();
  stream_ = std::make_unique<media::VideoStream>(url, 1280, 720, audio ? audio->output_format() : AudioOutputFormat{});
}

void VideoPlayer::stop() {
  if (stream_ && !stream_->finished())
    log::info("video: \"", url, "\" stopped after ", frames_shown_, " pictures, ", stream_->sound()->frames_heard(),
              " sound frames");
  if (channel_ >= 0)
    if (AudioSystem* audio = world().system<AudioSystem>()) audio->stop_feed(channel_);
  channel_ = -1;
  sound_attached_ = false;
  applied_volume_ = -1;
  if (stream_) sound_frames_ = stream_->sound()->frames_heard();
  stream_.reset();  // cuts the sound first, for a channel the audio system no longer knows
}

// Each factor is clamped before multiplying: volume 0.8 at level 0.5 gives 0.4, and a level of 2
// counts as 1.
float VideoPlayer::sound_volume() const {
  const float rule = sound_level ? sound_level() : 1.0f;
  return std::clamp(volume, 0.0f, 1.0f) * std::clamp(rule, 0.0f, 1.0f);
}

// Once the streams are known: a sound track goes to a mixer channel; with no audio system or no
// free channel it is cut, and the pictures keep the real clock.
void VideoPlayer::attach_sound() {
  if (sound_attached_ || !stream_->opened()) return;
  // Set before the outcome is known, so a video without sound or a channel is not tried again each
  // frame.
  sound_attached_ = true;
  if (!stream_->has_sound()) return;
  AudioSystem* audio = world().system<AudioSystem>();
  applied_volume_ = sound_volume();
  channel_ = audio ? audio->play_feed(stream_->sound(), applied_volume_) : -1;
  if (channel_ < 0) {
    log::info("video: no mixer channel for the sound of \"", url, "\": it plays without sound");
    stream_->sound()->cut();
  }
}

void VideoPlayer::advance_clock() {
  const media::VideoSound& sound = *stream_->sound();
  if (!stream_->opened()) return;  // the clock starts with the first picture, not the connection
  // max keeps the clock from stepping back. When the sound drains before the pictures end, frame
  // time is added from there: sound ending at 10 s leaves the clock running on from 10 s.
  if (stream_->has_sound() && !sound.drained())
    clock_ = std::max(clock_, sound.clock());
  else
    clock_ += Time::unscaled_delta_time();
}

void VideoPlayer::update() {
  if (!stream_) return;
  attach_sound();
  // sound_level can change at any time, so the volume is worked out each frame but sent only when
  // it differs.
  if (channel_ >= 0) {
    const float v = sound_volume();
    if (v != applied_volume_)
      if (AudioSystem* audio = world().system<AudioSystem>()) audio->set_feed_volume(channel_, applied_volume_ = v);
  }
  // The clock moves first, so the picture is chosen for this frame's time.
  advance_clock();
  media::VideoFrame f;
  if (stream_->take_frame_due(clock_, f)) {
    runtime_images::put(picture_, runtime_images::Pixels{f.width, f.height, std::move(f.rgba)});
    ++frames_shown_;
  }
  sound_frames_ = stream_->sound()->frames_heard();
  // Checked after the picture is taken, and last, because finish() drops the stream.
  if (stream_->finished()) finish();
}

void VideoPlayer::finish() {
  const bool ok = !stream_->failed();
  if (ok)
    log::info("video: \"", url, "\" played: ", frames_shown_, " pictures, ", sound_frames_, " sound frames (",
              static_cast<double>(sound_frames_) / stream_->sound()->format().rate, " s, ",
              stream_->sound()->underruns(), " underruns)");
  else
    log::error("video: ", stream_->error());
  // The log lines above still need the stream. The callback comes after stop(), so it can call
  // play() again without the new stream being dropped here.
  stop();
  if (on_finished) on_finished(ok);
}

}  // namespace bc
