#pragma once
// A video's sound on its way to the mixer: the decoding worker writes resampled frames, the
// audio callback pulls them. What has been pulled is the video's clock, so its pictures follow
// what is heard; an empty ring plays silence and holds the clock, so a stalled stream pauses
// pictures and sound together instead of drifting apart.
#include <atomic>
#include <cstdint>

#include "engine/audio/audio_feed.h"
#include "engine/media/sample_ring.h"

namespace bc::media {

class VideoSound : public AudioFeed {
 public:
  /// `buffer_seconds` of sound may wait in the ring.
  explicit VideoSound(AudioOutputFormat format, double buffer_seconds = 1.0);

  int pull(int16_t* out, int frames) override;

  // The decoding worker's side.
  int write(const int16_t* in, int frames) { return ring_.write(in, frames); }
  [[nodiscard]] int free_frames() const { return ring_.free_frames(); }
  /// The video time of the first sample written.
  void set_start(double seconds) { start_.store(seconds); }
  /// No more samples will come.
  void close() { closed_.store(true); }

  /// Silent from now on, and nothing more is decoded: the player stopped, or nobody plays it.
  void cut() { cut_.store(true); }
  [[nodiscard]] bool is_cut() const { return cut_.load(); }
  /// The video time of the sound heard so far.
  [[nodiscard]] double clock() const;
  /// Every sample has been pulled (or the sound was cut).
  [[nodiscard]] bool drained() const { return cut_.load() || (closed_.load() && ring_.buffered_frames() == 0); }
  [[nodiscard]] int64_t frames_heard() const { return heard_.load(); }
  /// Pulls that found the ring empty before the end: the stream fell behind.
  [[nodiscard]] int64_t underruns() const { return underruns_.load(); }
  [[nodiscard]] const AudioOutputFormat& format() const { return format_; }

 private:
  AudioOutputFormat format_;
  SampleRing ring_;
  std::atomic<double> start_{0};
  std::atomic<int64_t> heard_{0}, underruns_{0};
  std::atomic<bool> closed_{false}, cut_{false};
};

}  // namespace bc::media
