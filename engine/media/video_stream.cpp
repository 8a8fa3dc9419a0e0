#include "engine/media/video_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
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

/// Packets of one stream waiting for their decoder.
struct PacketQueue {
  std::deque<AVPacket*> packets;
  std::size_t bytes = 0;
  void push(AVPacket* p) {
    bytes += static_cast<std::size_t>(p->size);
    packets.push_back(p);
  }
  AVPacket* pop() {
    AVPacket* p = packets.front();
    packets.pop_front();
    bytes -= static_cast<std::size_t>(p->size);
    return p;
  }
  void clear() {
    while (!packets.empty()) {
      AVPacket* p = pop();
      av_packet_free(&p);
    }
  }
  ~PacketQueue() { clear(); }
};

}  // namespace

/// Everything the worker holds from FFmpeg, freed in one place.
struct VideoStream::Decoding {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* frame = av_frame_alloc();
  int video_index = -1, audio_index = -1;
  double start = 0;  // seconds: times count from the first picture
  int out_w = 0, out_h = 0;
  PacketQueue video_packets, audio_packets;
  bool at_end = false, video_flushed = false, audio_flushed = false, sound_started = false;
  std::vector<int16_t> pending;  // resampled sound not yet in the ring
  std::size_t pending_at = 0;    // samples of `pending` already written

  ~Decoding() {
    video_packets.clear();
    audio_packets.clear();
    swr_free(&swr);
    sws_freeContext(sws);
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (fmt) avformat_close_input(&fmt);
  }
  [[nodiscard]] std::size_t packet_bytes() const { return video_packets.bytes + audio_packets.bytes; }
  [[nodiscard]] bool pending_sound() const { return pending_at < pending.size(); }
};

VideoStream::VideoStream(std::string url, int max_width, int max_height, AudioOutputFormat sound_format)
    : url_(std::move(url)), max_w_(max_width), max_h_(max_height), sound_(std::make_shared<VideoSound>(sound_format)) {
  worker_ = std::thread([this] { run(); });
}

VideoStream::~VideoStream() {
  sound_->cut();  // whoever still pulls it hears silence from here on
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

void VideoStream::push(VideoFrame f) {
  std::lock_guard lock(mutex_);
  frames_.push_back(std::move(f));
  ++decoded_;
}

bool VideoStream::frame_room() const {
  std::lock_guard lock(mutex_);
  return frames_.size() < kQueuedFrames;
}

void VideoStream::idle() {
  std::unique_lock lock(mutex_);
  space_.wait_for(lock, std::chrono::milliseconds(5), [&] { return stop_.load(); });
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
  return done_ && frames_.empty() && sound_->drained();
}

namespace {

AVCodecContext* open_decoder(AVStream* st, const AVCodec* codec) {
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c || avcodec_parameters_to_context(c, st->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0)
    avcodec_free_context(&c);
  return c;
}

SwrContext* open_resampler(const AVCodecContext* dec, const AudioOutputFormat& to) {
  AVChannelLayout in{}, out{};
  if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_copy(&in, &dec->ch_layout) < 0)
    av_channel_layout_default(&in, std::max(1, dec->ch_layout.nb_channels));
  av_channel_layout_default(&out, to.channels);
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, to.rate, &in, dec->sample_fmt, dec->sample_rate, 0, nullptr) <
          0 ||
      swr_init(swr) < 0)
    swr_free(&swr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  return swr;
}

}  // namespace

void VideoStream::run() {
  av_log_set_level(AV_LOG_FATAL);  // failures reach our log as one line, from error()
  Decoding d;
  d.fmt = avformat_alloc_context();
  d.fmt->interrupt_callback.callback = interrupted;
  d.fmt->interrupt_callback.opaque = &stop_;
  AVDictionary* opts = nullptr;
  // Only the web and local files: no other protocol an address might name.
  av_dict_set(&opts, "protocol_whitelist", is_remote(url_) ? "http,https,tcp,tls" : "file", 0);
  av_dict_set(&opts, "rw_timeout", "10000000", 0);  // microseconds without data
  int rc = avformat_open_input(&d.fmt, url_.c_str(), nullptr, &opts);
  av_dict_free(&opts);
  if (rc < 0) {
    d.fmt = nullptr;  // freed by the failed open
    fail("cannot open " + url_ + ": " + av_error(rc));
  } else if ((rc = avformat_find_stream_info(d.fmt, nullptr)) < 0) {
    fail("cannot read " + url_ + ": " + av_error(rc));
  }
  if (!failed_) open_streams(d);
  if (!has_sound_) sound_->close();
  opened_ = true;
  if (!failed_) decode_all(d);
  if (!failed_ && !stop_ && read_error_ < 0 && decoded_ == 0)
    fail("reading " + url_ + " failed: " + av_error(read_error_));
  sound_->close();
  done_ = true;
}

void VideoStream::open_streams(Decoding& d) {
  const AVCodec* codec = nullptr;
  d.video_index = av_find_best_stream(d.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (d.video_index < 0 || !codec) return fail("no video stream in " + url_);
  AVStream* vs = d.fmt->streams[d.video_index];
  d.video = open_decoder(vs, codec);
  if (!d.video) return fail("cannot decode the pictures of " + url_);
  const double scale =
      std::min({1.0, double(max_w_) / std::max(1, d.video->width), double(max_h_) / std::max(1, d.video->height)});
  d.out_w = std::max(1, int(d.video->width * scale));
  d.out_h = std::max(1, int(d.video->height * scale));
  // Times count from the first frame (an MPEG-TS stream starts well past zero).
  d.start = vs->start_time == AV_NOPTS_VALUE ? 0.0 : double(vs->start_time) * av_q2d(vs->time_base);
  // A sound track that cannot be decoded leaves a silent video, not a failed one.
  const AVCodec* sound_codec = nullptr;
  const int ai = av_find_best_stream(d.fmt, AVMEDIA_TYPE_AUDIO, -1, d.video_index, &sound_codec, 0);
  if (ai < 0 || !sound_codec) return;
  d.audio = open_decoder(d.fmt->streams[ai], sound_codec);
  if (d.audio) d.swr = open_resampler(d.audio, sound_->format());
  if (!d.swr) return;
  d.audio_index = ai;
  has_sound_ = true;
}

void VideoStream::decode_all(Decoding& d) {
  while (!stop_) {
    bool progressed = false;
    if (frame_room() && !d.video_packets.packets.empty()) {
      AVPacket* p = d.video_packets.pop();
      avcodec_send_packet(d.video, p);
      av_packet_free(&p);
      emit_pictures(d);
      progressed = true;
    } else if (frame_room() && d.at_end && d.video_packets.packets.empty() && !d.video_flushed) {
      avcodec_send_packet(d.video, nullptr);  // what the decoder still holds
      emit_pictures(d);
      d.video_flushed = true;
      progressed = true;
    }
    if (d.audio_index >= 0 && step_sound(d)) progressed = true;
    if (!d.at_end && wants_packets(d)) {
      read_packet(d);
      progressed = true;
    }
    const bool sound_done = d.audio_index < 0 || (d.audio_flushed && !d.pending_sound());
    if (d.video_flushed && sound_done) return;
    if (progressed) continue;
    // Stuck with the read-ahead full and no sound in it: the track is too far from its
    // pictures to keep both, so the pictures play on the wall clock without it.
    if (!d.at_end && d.packet_bytes() >= kPacketBytesMost && !sound_->is_cut() && d.audio_packets.packets.empty() &&
        !d.pending_sound())
      sound_->cut();
    idle();
  }
}

bool VideoStream::wants_packets(const Decoding& d) const {
  const std::size_t bytes = d.packet_bytes();
  if (bytes >= kPacketBytesMost) return false;
  if (bytes < kPacketBytesAhead) return true;
  const bool sound_hungry = d.audio_index >= 0 && !sound_->is_cut() && d.audio_packets.packets.empty();
  return d.video_packets.packets.empty() || sound_hungry;
}

void VideoStream::read_packet(Decoding& d) {
  AVPacket* p = av_packet_alloc();
  const int rc = av_read_frame(d.fmt, p);
  if (rc < 0) {
    av_packet_free(&p);
    d.at_end = true;  // the end, or an error: what was read still plays
    if (rc != AVERROR_EOF) read_error_ = rc;
    return;
  }
  if (p->stream_index == d.video_index)
    d.video_packets.push(p);
  else if (p->stream_index == d.audio_index && !sound_->is_cut())
    d.audio_packets.push(p);
  else
    av_packet_free(&p);
}

void VideoStream::emit_pictures(Decoding& d) {
  const AVRational tb = d.fmt->streams[d.video_index]->time_base;
  while (avcodec_receive_frame(d.video, d.frame) == 0) {
    AVFrame* frame = d.frame;
    d.sws = sws_getCachedContext(d.sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), d.out_w,
                                 d.out_h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    VideoFrame f;
    f.width = d.out_w;
    f.height = d.out_h;
    f.rgba.resize(static_cast<size_t>(d.out_w) * d.out_h * 4);
    uint8_t* dst[1] = {f.rgba.data()};
    int stride[1] = {d.out_w * 4};
    sws_scale(d.sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
    const int64_t pts = frame->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : frame->best_effort_timestamp;
    f.time = double(pts) * av_q2d(tb) - d.start;
    av_frame_unref(frame);
    push(std::move(f));
  }
}

bool VideoStream::step_sound(Decoding& d) {
  if (sound_->is_cut()) {  // no one listens: nothing more to decode
    d.audio_packets.clear();
    d.pending.clear();
    d.pending_at = 0;
    d.audio_flushed = d.at_end;
    return false;
  }
  const int channels = sound_->format().channels;
  if (d.pending_sound()) {
    const int left = static_cast<int>((d.pending.size() - d.pending_at) / static_cast<size_t>(channels));
    const int n = sound_->write(d.pending.data() + d.pending_at, left);
    d.pending_at += static_cast<size_t>(n) * static_cast<size_t>(channels);
    if (!d.pending_sound()) {
      d.pending.clear();
      d.pending_at = 0;
    }
    return n > 0;
  }
  if (!d.audio_packets.packets.empty()) {
    AVPacket* p = d.audio_packets.pop();
    avcodec_send_packet(d.audio, p);
    av_packet_free(&p);
    receive_sound(d, false);
    return true;
  }
  if (d.at_end && !d.audio_flushed) {
    avcodec_send_packet(d.audio, nullptr);
    receive_sound(d, true);
    d.audio_flushed = true;
    return true;
  }
  return false;
}

void VideoStream::receive_sound(Decoding& d, bool last) {
  const int channels = sound_->format().channels;
  auto append = [&](const uint8_t* const* in, int in_frames) {
    const int most = swr_get_out_samples(d.swr, in_frames);
    if (most <= 0) return;
    const size_t had = d.pending.size();
    d.pending.resize(had + static_cast<size_t>(most) * static_cast<size_t>(channels));
    auto* out = reinterpret_cast<uint8_t*>(d.pending.data() + had);
    const int got = swr_convert(d.swr, &out, most, const_cast<const uint8_t**>(in), in_frames);
    d.pending.resize(had + static_cast<size_t>(std::max(0, got)) * static_cast<size_t>(channels));
  };
  const AVRational tb = d.fmt->streams[d.audio_index]->time_base;
  while (avcodec_receive_frame(d.audio, d.frame) == 0) {
    if (!d.sound_started && d.frame->best_effort_timestamp != AV_NOPTS_VALUE) {
      sound_->set_start(std::max(0.0, double(d.frame->best_effort_timestamp) * av_q2d(tb) - d.start));
      d.sound_started = true;
    }
    append(d.frame->extended_data, d.frame->nb_samples);
    av_frame_unref(d.frame);
  }
  if (last) append(nullptr, 0);  // what the resampler still holds
}

}  // namespace bc::media
