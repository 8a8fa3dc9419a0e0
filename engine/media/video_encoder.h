#pragma once
// Writes RGBA frames to an H.264 video in an MP4 file with FFmpeg's libraries (x264 where it is
// there, any H.264 encoder otherwise). The file is written under a temporary name and renamed
// into place by finish(), so a failed or abandoned export leaves no half file behind.
#include <cstdint>
#include <memory>
#include <string>

namespace bc::media {

class VideoEncoder {
 public:
  /// Opens an encoder for width × height (both even) at fps frames a second; null with error
  /// saying what failed and naming the file.
  [[nodiscard]] static std::unique_ptr<VideoEncoder> open(const std::string& file, int width, int height, int fps,
                                                          std::string& error);
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  /// Encodes one frame of width × height RGBA pixels, rows top first, `stride` bytes apart.
  bool add_frame(const uint8_t* rgba, int stride, std::string& error);
  /// Flushes the encoder, writes the index and moves the file into place.
  bool finish(std::string& error);
  [[nodiscard]] int64_t frames() const;

  struct Impl;

 private:
  explicit VideoEncoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace bc::media
