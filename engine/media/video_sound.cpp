#include "engine/media/video_sound.h"

#include <cstring>

namespace bc::media {

VideoSound::VideoSound(AudioOutputFormat format, double buffer_seconds)
    : format_(format), ring_(static_cast<int>(format.rate * buffer_seconds), format.channels) {}

int VideoSound::pull(int16_t* out, int frames) {
  if (cut_.load()) {
    std::memset(out, 0, static_cast<size_t>(frames) * static_cast<size_t>(format_.channels) * sizeof(int16_t));
    return 0;
  }
  const int n = ring_.read(out, frames);
  heard_.fetch_add(n);
  if (n < frames && !closed_.load() && heard_.load() > 0) underruns_.fetch_add(1);
  return n;
}

double VideoSound::clock() const { return start_.load() + static_cast<double>(heard_.load()) / format_.rate; }

}  // namespace bc::media
