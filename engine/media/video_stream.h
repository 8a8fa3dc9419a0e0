#pragma once
// One video played from an address (http, https, or a local file) with the FFmpeg libraries:
// libavformat reads it as it streams in, libavcodec decodes, libswscale turns each picture
// into RGBA no larger than the given box. Decoding runs on a worker thread a few frames ahead
// of the player; a stalled network read is abandoned when the stream is dropped.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bc::media {

struct VideoFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top
  double time = 0;            // seconds from the start of the video
};

class VideoStream {
 public:
  static constexpr std::size_t kQueuedFrames = 8;

  /// Starts reading at once. max_width / max_height: pictures are scaled down to fit.
  explicit VideoStream(std::string url, int max_width = 1280, int max_height = 720);
  ~VideoStream();
  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;

  /// The newest decoded frame whose time is at or before `t`; false when none is due yet.
  bool take_frame_due(double t, VideoFrame& out);
  /// Decoding has ended (the end of the video or an error) and every frame has been taken.
  [[nodiscard]] bool finished() const;
  [[nodiscard]] bool failed() const { return failed_.load(); }
  /// What went wrong, for the log; empty when nothing did.
  [[nodiscard]] std::string error() const;
  /// Frames decoded so far.
  [[nodiscard]] int frames_decoded() const { return decoded_.load(); }

 private:
  void run();
  void fail(std::string why);
  bool push(VideoFrame f);

  std::string url_;
  int max_w_, max_h_;
  mutable std::mutex mutex_;
  std::condition_variable space_;
  std::deque<VideoFrame> frames_;
  std::string error_;
  std::atomic<bool> stop_{false}, done_{false}, failed_{false};
  std::atomic<int> decoded_{0};
  std::thread worker_;
};

}  // namespace bc::media
