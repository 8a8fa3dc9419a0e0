/*
 * Encodes a small clip into a temporary Matroska file through libavformat and hands back the
 * file's bytes. Pictures and sound are made in step, one picture and then the sound up to its end,
 * so the packets reach the muxer in nearly playing order. Both encoders share one packet and one
 * drain routine, and both are flushed before the trailer is written.
 */
#pragma once
// Short clips made by the tests with libavcodec: MPEG-4 pictures of 64 x 48 at 25 fps, each a
// flat grey a little lighter than the last, in Matroska; optionally an AAC track of a sine tone.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

namespace test_support {

struct ClipSpec {
  // At 25 fps, 12 pictures last 0.48 s.
  int frames = 12;
  int tone_hz = 0;  // 0: no sound track
  int sound_rate = 48000;
};

// Returns an empty string when the header cannot be written. The temporary name depends only on
// the process id, so calls in one process share a path and must not overlap.
inline std::string make_clip(const ClipSpec& spec) {
  av_log_set_level(AV_LOG_ERROR);
  const auto file = std::filesystem::temp_directory_path() / ("bc_clip_" + std::to_string(::getpid()) + ".mkv");
  AVFormatContext* out = nullptr;
  avformat_alloc_output_context2(&out, nullptr, "matroska", file.c_str());
  // The global header flag has to be set before the encoder opens, and the parameters copied
  // after, so that the stream carries the codec data made on opening.
  auto open_encoder = [&](AVCodecContext* enc, AVStream* st) {
    if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    avcodec_open2(enc, enc->codec, nullptr);
    avcodec_parameters_from_context(st->codecpar, enc);
    st->time_base = enc->time_base;
  };
  AVStream* vst = avformat_new_stream(out, nullptr);
  AVCodecContext* venc = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_MPEG4));
  venc->width = 64;
  venc->height = 48;
  venc->pix_fmt = AV_PIX_FMT_YUV420P;
  venc->time_base = {1, 25};
  venc->framerate = {25, 1};
  venc->gop_size = 5;
  open_encoder(venc, vst);
  AVStream* ast = nullptr;
  AVCodecContext* aenc = nullptr;
  if (spec.tone_hz > 0) {
    ast = avformat_new_stream(out, nullptr);
    aenc = avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_AAC));
    aenc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    aenc->sample_rate = spec.sound_rate;
    aenc->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    aenc->bit_rate = 96000;
    aenc->time_base = {1, spec.sound_rate};
    open_encoder(aenc, ast);
  }
  avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE);
  if (avformat_write_header(out, nullptr) < 0) return {};
  AVPacket* pkt = av_packet_alloc();
  // Writing the header may change a stream's time base, so the packet times are converted here:
  // picture 3 in units of 1/25 s becomes 120 in Matroska's milliseconds.
  auto drain = [&](AVCodecContext* enc, AVStream* st) {
    while (avcodec_receive_packet(enc, pkt) == 0) {
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(out, pkt);
    }
  };
  AVFrame* f = av_frame_alloc();
  f->format = venc->pix_fmt;
  f->width = venc->width;
  f->height = venc->height;
  av_frame_get_buffer(f, 0);
  AVFrame* a = av_frame_alloc();
  // With the defaults this is 48000 * 12 / 25 = 23040 samples, exactly as long as the pictures.
  const int64_t sound_total = int64_t(spec.sound_rate) * spec.frames / 25;
  int64_t sound_made = 0;
  for (int i = 0; i < spec.frames; ++i) {
    // The encoder may still hold the last picture's buffer; this gives the frame its own copy
    // before it is overwritten.
    av_frame_make_writable(f);
    // Plane 0 is brightness at full size; planes 1 and 2 are colour at half size, where 128 means
    // no colour. Brightness goes from 40 at picture 0 to 250 at picture 21, the last that fits a
    // byte.
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < (p ? 24 : 48); ++y)
        memset(f->data[p] + y * f->linesize[p], p ? 128 : 40 + i * 10, p ? 32 : 64);
    f->pts = i;
    avcodec_send_frame(venc, f);
    drain(venc, vst);
    // The sound up to the end of this picture, in the encoder's frame size.
    while (aenc && sound_made < std::min(sound_total, int64_t(spec.sound_rate) * (i + 1) / 25)) {
      // Unreferencing also resets the frame's fields, so format, layout and rate are set again for
      // each new buffer.
      av_frame_unref(a);
      a->format = aenc->sample_fmt;
      a->ch_layout = aenc->ch_layout;
      a->sample_rate = aenc->sample_rate;
      // The last frame may be short: 23040 samples in frames of 1024 make 22 full ones and one of
      // 512.
      a->nb_samples = int(std::min<int64_t>(aenc->frame_size, sound_total - sound_made));
      av_frame_get_buffer(a, 0);
      auto* s = reinterpret_cast<float*>(a->data[0]);
      for (int k = 0; k < a->nb_samples; ++k)
        s[k] = 0.5f * float(std::sin(2 * std::numbers::pi * spec.tone_hz * double(sound_made + k) / spec.sound_rate));
      a->pts = sound_made;
      sound_made += a->nb_samples;
      avcodec_send_frame(aenc, a);
      drain(aenc, ast);
    }
  }
  // A null frame tells the encoder that the input has ended, which releases the packets it was
  // holding back.
  avcodec_send_frame(venc, nullptr);
  drain(venc, vst);
  if (aenc) {
    avcodec_send_frame(aenc, nullptr);
    drain(aenc, ast);
  }
  av_write_trailer(out);
  avio_closep(&out->pb);
  av_packet_free(&pkt);
  av_frame_free(&f);
  av_frame_free(&a);
  avcodec_free_context(&venc);
  avcodec_free_context(&aenc);
  avformat_free_context(out);
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(file);
  return bytes;
}

}  // namespace test_support
