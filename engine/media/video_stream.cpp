#include "engine/media/video_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace bc::media {
namespace {

std::string av_error(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

bool is_remote(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  return starts("http://") || starts("https://");
}

int interrupted(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

}  // namespace

VideoStream::VideoStream(std::string url, int max_width, int max_height)
    : url_(std::move(url)), max_w_(max_width), max_h_(max_height) {
  worker_ = std::thread([this] { run(); });
}

VideoStream::~VideoStream() {
  stop_ = true;
  space_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void VideoStream::fail(std::string why) {
  std::lock_guard lock(mutex_);
  error_ = std::move(why);
  failed_ = true;
}

std::string VideoStream::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

bool VideoStream::push(VideoFrame f) {
  std::unique_lock lock(mutex_);
  space_.wait(lock, [&] { return stop_ || frames_.size() < kQueuedFrames; });
  if (stop_) return false;
  frames_.push_back(std::move(f));
  ++decoded_;
  return true;
}

bool VideoStream::take_frame_due(double t, VideoFrame& out) {
  std::lock_guard lock(mutex_);
  bool got = false;
  while (!frames_.empty() && frames_.front().time <= t) {
    out = std::move(frames_.front());
    frames_.pop_front();
    got = true;
  }
  if (got) space_.notify_all();
  return got;
}

bool VideoStream::finished() const {
  std::lock_guard lock(mutex_);
  return done_ && frames_.empty();
}

void VideoStream::run() {
  av_log_set_level(AV_LOG_FATAL);  // failures reach our log as one line, from error()
  AVFormatContext* fmt = avformat_alloc_context();
  fmt->interrupt_callback.callback = interrupted;
  fmt->interrupt_callback.opaque = &stop_;
  AVDictionary* opts = nullptr;
  // Only the web and local files: no other protocol an address might name.
  av_dict_set(&opts, "protocol_whitelist", is_remote(url_) ? "http,https,tcp,tls" : "file", 0);
  av_dict_set(&opts, "rw_timeout", "10000000", 0);  // microseconds without data
  AVCodecContext* dec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int rc = avformat_open_input(&fmt, url_.c_str(), nullptr, &opts);
  av_dict_free(&opts);
  if (rc < 0) {
    fmt = nullptr;  // freed by the failed open
    fail("cannot open " + url_ + ": " + av_error(rc));
  } else if ((rc = avformat_find_stream_info(fmt, nullptr)) < 0) {
    fail("cannot read " + url_ + ": " + av_error(rc));
  }
  int stream = -1;
  const AVCodec* codec = nullptr;
  if (!failed_) {
    stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) fail("no video stream in " + url_);
  }
  if (!failed_) {
    dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar);
    if ((rc = avcodec_open2(dec, codec, nullptr)) < 0) fail("cannot decode " + url_ + ": " + av_error(rc));
  }
  int out_w = 0, out_h = 0;
  if (!failed_) {
    const double scale =
        std::min({1.0, double(max_w_) / std::max(1, dec->width), double(max_h_) / std::max(1, dec->height)});
    out_w = std::max(1, int(dec->width * scale));
    out_h = std::max(1, int(dec->height * scale));
  }
  const AVRational tb = failed_ ? AVRational{1, 1} : fmt->streams[stream]->time_base;
  // Times count from the first frame (an MPEG-TS stream starts well past zero).
  const double start = failed_ || fmt->streams[stream]->start_time == AV_NOPTS_VALUE
                           ? 0.0
                           : double(fmt->streams[stream]->start_time) * av_q2d(tb);
  auto emit = [&]() -> bool {
    while (true) {
      const int r = avcodec_receive_frame(dec, frame);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), out_w,
                                 out_h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
      VideoFrame f;
      f.width = out_w;
      f.height = out_h;
      f.rgba.resize(static_cast<size_t>(out_w) * out_h * 4);
      uint8_t* dst[1] = {f.rgba.data()};
      int stride[1] = {out_w * 4};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
      const int64_t pts = frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : frame->best_effort_timestamp;
      f.time = double(pts) * av_q2d(tb) - start;
      av_frame_unref(frame);
      if (!push(std::move(f))) return false;
    }
  };
  while (!failed_ && !stop_) {
    rc = av_read_frame(fmt, pkt);
    if (rc < 0) break;  // the end, or an error: what was decoded still plays
    if (pkt->stream_index == stream && avcodec_send_packet(dec, pkt) >= 0 && !emit()) {
      av_packet_unref(pkt);
      break;
    }
    av_packet_unref(pkt);
  }
  if (!failed_ && !stop_ && rc != AVERROR_EOF && rc < 0 && decoded_ == 0)
    fail("reading " + url_ + " failed: " + av_error(rc));
  if (dec && !stop_) {
    avcodec_send_packet(dec, nullptr);  // drain what the decoder holds
    emit();
  }
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  if (fmt) avformat_close_input(&fmt);
  done_ = true;
}

}  // namespace bc::media
