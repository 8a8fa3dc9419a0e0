#pragma once
// One video played from an address (http, https, or a local file) with the FFmpeg libraries:
// libavformat reads it as it streams in, libavcodec decodes, libswscale turns each picture
// into RGBA no larger than the given box, libswresample turns its sound into the mixer's
// format (see VideoSound). One worker thread reads packets into a queue per stream and decodes
// each as its output has room, so a full picture queue never starves the sound or the other
// way round. A stalled network read is abandoned when the stream is dropped.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_feed.h"
#include "engine/media/video_sound.h"

namespace bc::media {

struct VideoFrame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows from the top
  double time = 0;            // seconds from the start of the video
};

class VideoStream {
 public:
  static constexpr std::size_t kQueuedFrames = 8;
  /// Compressed packets read ahead. Past the first figure the worker reads only for a stream
  /// that has none; at the second a sound track that far from its pictures is given up.
  static constexpr std::size_t kPacketBytesAhead = 2u << 20, kPacketBytesMost = 16u << 20;

  /// Starts reading at once. max_width / max_height: pictures are scaled down to fit; the
  /// sound, if any, is made in `sound_format`.
  explicit VideoStream(std::string url, int max_width = 1280, int max_height = 720,
                       AudioOutputFormat sound_format = {});
  ~VideoStream();
  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;

  /// The address has been opened and its streams found (or opening failed).
  [[nodiscard]] bool opened() const { return opened_.load(); }
  /// The video has a sound track being decoded; known once opened.
  [[nodiscard]] bool has_sound() const { return has_sound_.load(); }
  /// Where the sound goes: pull it (a mixer channel) or cut it (no one will).
  [[nodiscard]] const std::shared_ptr<VideoSound>& sound() const { return sound_; }

  /// The newest decoded frame whose time is at or before `t`; false when none is due yet.
  bool take_frame_due(double t, VideoFrame& out);
  /// Decoding has ended (the end of the video or an error), every frame has been taken and
  /// the sound has been pulled to its end.
  [[nodiscard]] bool finished() const;
  [[nodiscard]] bool failed() const { return failed_.load(); }
  /// What went wrong, for the log; empty when nothing did.
  [[nodiscard]] std::string error() const;
  /// Frames decoded so far.
  [[nodiscard]] int frames_decoded() const { return decoded_.load(); }

 private:
  struct Decoding;
  void run();
  void fail(std::string why);
  void open_streams(Decoding& d);
  void decode_all(Decoding& d);
  [[nodiscard]] bool wants_packets(const Decoding& d) const;
  void read_packet(Decoding& d);
  void emit_pictures(Decoding& d);
  bool step_sound(Decoding& d);
  void receive_sound(Decoding& d, bool last);
  void push(VideoFrame f);
  [[nodiscard]] bool frame_room() const;
  void idle();

  std::string url_;
  int max_w_, max_h_;
  mutable std::mutex mutex_;
  std::condition_variable space_;
  std::deque<VideoFrame> frames_;
  std::string error_;
  std::shared_ptr<VideoSound> sound_;
  std::atomic<bool> stop_{false}, done_{false}, failed_{false}, opened_{false}, has_sound_{false};
  std::atomic<int> decoded_{0};
  int read_error_ = 0;
  std::thread worker_;
};

}  // namespace bc::media
