#pragma once
// Sound made at run time (a video's track) played on a mixer channel instead of a clip.
#include <cstdint>

namespace bc {

/// The mixer's output: interleaved signed 16-bit frames at this rate and channel count.
struct AudioOutputFormat {
  int rate = 44100;
  int channels = 2;
};

class AudioFeed {
 public:
  virtual ~AudioFeed() = default;
  /// Fills `frames` frames of the output format. Runs on the audio thread (or the main thread
  /// when running silent): never blocks, never allocates; what it does not have is silence.
  /// Returns how many frames were real samples.
  virtual int pull(int16_t* out, int frames) = 0;
};

}  // namespace bc
