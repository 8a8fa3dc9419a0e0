#pragma once
// A bounded ring of interleaved 16-bit frames between one writer (the decoding worker) and one
// reader (the audio callback). Lock-free both ways, so neither side can hold the other up: a
// full ring refuses what does not fit, an empty one reads as silence.
#include <atomic>
#include <cstdint>
#include <vector>

namespace bc::media {

class SampleRing {
 public:
  SampleRing(int capacity_frames, int channels);

  /// Writes up to `frames` frames; returns how many fitted.
  int write(const int16_t* in, int frames);
  /// Reads up to `frames` frames, fills the rest with silence; returns how many were real.
  int read(int16_t* out, int frames);

  [[nodiscard]] int free_frames() const;
  [[nodiscard]] int buffered_frames() const;
  [[nodiscard]] int channels() const { return channels_; }

 private:
  int capacity_, channels_;
  std::vector<int16_t> samples_;
  std::atomic<uint64_t> written_{0}, read_{0};  // frames since the start
};

}  // namespace bc::media
