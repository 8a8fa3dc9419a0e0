/*
 * Copies audio frames in and out of a fixed buffer shared by one writing and one reading thread.
 * Each side advances only its own running count, and a count modulo the capacity gives the slot.
 * Publishing a count after the copy hands those slots to the other side.
 */
#include "engine/media/sample_ring.h"

#include <algorithm>
#include <cstring>

namespace bc::media {

// At least one frame and one channel, so the modulo below never divides by zero.
SampleRing::SampleRing(int capacity_frames, int channels)
    : capacity_(std::max(1, capacity_frames)),
      channels_(std::max(1, channels)),
      samples_(static_cast<size_t>(capacity_) * static_cast<size_t>(channels_)) {}

// For the writer this can only be too low by the time it is used, since the reader only frees
// room.
int SampleRing::free_frames() const {
  return capacity_ - static_cast<int>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

int SampleRing::buffered_frames() const {
  return static_cast<int>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

int SampleRing::write(const int16_t* in, int frames) {
  const uint64_t w = written_.load(std::memory_order_relaxed);
  const int n = std::min(frames, free_frames());
  // At most two runs: with capacity 8, w = 6 and n = 5, two frames go to slots 6 and 7, then three
  // to slots 0 to 2.
  for (int done = 0; done < n;) {
    const int at = static_cast<int>((w + static_cast<uint64_t>(done)) % static_cast<uint64_t>(capacity_));
    const int run = std::min(n - done, capacity_ - at);
    std::memcpy(&samples_[static_cast<size_t>(at) * channels_], in + static_cast<ptrdiff_t>(done) * channels_,
                static_cast<size_t>(run) * channels_ * sizeof(int16_t));
    done += run;
  }
  written_.store(w + static_cast<uint64_t>(n), std::memory_order_release);
  return n;
}

int SampleRing::read(int16_t* out, int frames) {
  const uint64_t r = read_.load(std::memory_order_relaxed);
  const int n = std::min(frames, buffered_frames());
  for (int done = 0; done < n;) {
    const int at = static_cast<int>((r + static_cast<uint64_t>(done)) % static_cast<uint64_t>(capacity_));
    const int run = std::min(n - done, capacity_ - at);
    std::memcpy(out + static_cast<ptrdiff_t>(done) * channels_, &samples_[static_cast<size_t>(at) * channels_],
                static_cast<size_t>(run) * channels_ * sizeof(int16_t));
    done += run;
  }
  if (frames > n)
    std::memset(out + static_cast<ptrdiff_t>(n) * channels_, 0,
                static_cast<size_t>(frames - n) * channels_ * sizeof(int16_t));
  // Stored after the copy, so the writer cannot reuse slots still being read. The silence is not
  // counted.
  read_.store(r + static_cast<uint64_t>(n), std::memory_order_release);
  return n;
}

}  // namespace bc::media
