/*
 * Encodes RGBA pictures to H.264 and writes them to an MP4 file. open() builds all the FFmpeg
 * state in an Impl; add_frame() converts a picture, sends it to the encoder and writes whatever
 * packets are ready; finish() flushes the rest and renames the file. Packets can come out later
 * than the frames they belong to, so both add_frame() and finish() go through drain().
 */
#include "engine/media/video_encoder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace bc::media {
namespace {
std::string av_message(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}
}  // namespace

// Owns the FFmpeg objects. Pointers start null so that the destructor can clean up after an open()
// that stopped at any step.
struct VideoEncoder::Impl {
  std::string file, tmp;
  int width = 0, height = 0;
  AVFormatContext* fmt = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int64_t next_pts = 0;
  bool header_written = false;
  bool finished = false;

  ~Impl() {
    if (sws) sws_freeContext(sws);
    if (frame) av_frame_free(&frame);
    if (packet) av_packet_free(&packet);
    if (codec) avcodec_free_context(&codec);
    if (fmt) {
      // avformat_free_context does not close the file, so it is closed here; after finish() pb is
      // already null.
      if (fmt->pb) avio_closep(&fmt->pb);
      avformat_free_context(fmt);
    }
    // Without a completed finish() the temporary file goes; the error code keeps a missing file
    // from throwing.
    if (!finished && !tmp.empty()) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
    }
  }

  // Writes out every packet the encoder has ready. EAGAIN means it wants more frames and EOF that
  // it is fully flushed, so both end the loop as success.
  bool drain(std::string& error) {
    for (;;) {
      int rc = avcodec_receive_packet(codec, packet);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        error = "video: encoding \"" + file + "\" failed: " + av_message(rc);
        return false;
      }
      // The encoder counts in frames, but the muxer may have chosen another time base when the
      // header was written. At 30 fps with a stream base of 1/15360, timestamp 3 becomes 1536.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      rc = av_interleaved_write_frame(fmt, packet);
      av_packet_unref(packet);
      if (rc < 0) {
        error = "video: cannot write to \"" + file + "\": " + av_message(rc);
        return false;
      }
    }
  }
};

VideoEncoder::VideoEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the header knows Impl only by name, and unique_ptr needs the whole type to
// delete it.
VideoEncoder::~VideoEncoder() = default;
// Timestamps run 0, 1, 2 and so on, so the next one is also the count of frames submitted.
int64_t VideoEncoder::frames() const { return impl_->next_pts; }

std::unique_ptr<VideoEncoder> VideoEncoder::open(const std::string& file, int width, int height, int fps,
                                                 std::string& error) {
  // Even sizes are needed because YUV420P stores colour at half the width and half the height.
  if (width <= 0 || height <= 0 || width % 2 || height % 2 || fps <= 0) {
    error = "video: the size " + std::to_string(width) + "x" + std::to_string(height) +
            " must be positive and even, at a positive frame rate";
    return nullptr;
  }
  auto im = std::make_unique<Impl>();
  im->file = file;
  im->tmp = file + ".part";
  im->width = width;
  im->height = height;
  av_log_set_level(AV_LOG_ERROR);
  // The format is named outright, as the ".part" ending would not tell FFmpeg which one to use.
  int rc = avformat_alloc_output_context2(&im->fmt, nullptr, "mp4", im->tmp.c_str());
  if (rc < 0 || !im->fmt) {
    error = "video: no MP4 writer for \"" + file + "\": " + av_message(rc);
    return nullptr;
  }
  const AVCodec* enc = avcodec_find_encoder_by_name("libx264");
  if (!enc) enc = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!enc) {
    error = "video: this FFmpeg has no H.264 encoder";
    return nullptr;
  }
  im->codec = avcodec_alloc_context3(enc);
  AVCodecContext* c = im->codec;
  c->width = width;
  c->height = height;
  c->time_base = {1, fps};
  c->framerate = {fps, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // A keyframe at least every two seconds: 60 frames at 30 fps.
  c->gop_size = fps * 2;
  c->max_b_frames = 2;
  // MP4 keeps the codec's parameters in the file header; the flag must be set before the encoder
  // opens.
  if (im->fmt->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The results are ignored, so an encoder without these options still opens, with its own
  // settings.
  av_opt_set(c->priv_data, "preset", "veryfast", 0);
  av_opt_set(c->priv_data, "crf", "20", 0);
  if ((rc = avcodec_open2(c, enc, nullptr)) < 0) {
    error = "video: cannot start the H.264 encoder: " + av_message(rc);
    return nullptr;
  }
  im->stream = avformat_new_stream(im->fmt, nullptr);
  // Copied after avcodec_open2, which fills in the parameter data the header needs.
  if (!im->stream || avcodec_parameters_from_context(im->stream->codecpar, c) < 0) {
    error = "video: cannot add the video stream to \"" + file + "\"";
    return nullptr;
  }
  im->stream->time_base = c->time_base;
  im->stream->avg_frame_rate = {fps, 1};
  if ((rc = avio_open(&im->fmt->pb, im->tmp.c_str(), AVIO_FLAG_WRITE)) < 0) {
    error = "video: cannot write \"" + file + "\": " + av_message(rc);
    return nullptr;
  }
  if ((rc = avformat_write_header(im->fmt, nullptr)) < 0) {
    error = "video: cannot write the header of \"" + file + "\": " + av_message(rc);
    return nullptr;
  }
  im->header_written = true;
  im->sws = sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                           nullptr, nullptr);
  im->frame = av_frame_alloc();
  im->packet = av_packet_alloc();
  if (!im->sws || !im->frame || !im->packet) {
    error = "video: out of memory setting up the encoder";
    return nullptr;
  }
  im->frame->format = AV_PIX_FMT_YUV420P;
  im->frame->width = width;
  im->frame->height = height;
  if (av_frame_get_buffer(im->frame, 0) < 0) {
    error = "video: out of memory for a frame";
    return nullptr;
  }
  // The constructor is private, which make_unique could not reach.
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(im)));
}

bool VideoEncoder::add_frame(const uint8_t* rgba, int stride, std::string& error) {
  Impl& im = *impl_;
  // The encoder may still hold the last picture's buffer; this gives the frame a fresh one in that
  // case, so the conversion does not overwrite a picture waiting to be encoded.
  if (av_frame_make_writable(im.frame) < 0) {
    error = "video: cannot reuse the frame buffer";
    return false;
  }
  const uint8_t* src[1] = {rgba};
  const int src_stride[1] = {stride};
  sws_scale(im.sws, src, src_stride, 0, im.height, im.frame->data, im.frame->linesize);
  // In units of 1/fps: at 30 fps, timestamp 45 is shown at 1.5 s.
  im.frame->pts = im.next_pts++;
  int rc = avcodec_send_frame(im.codec, im.frame);
  if (rc < 0) {
    error = "video: the encoder refused frame " + std::to_string(im.frame->pts) + ": " + av_message(rc);
    return false;
  }
  return im.drain(error);
}

bool VideoEncoder::finish(std::string& error) {
  Impl& im = *impl_;
  if (im.finished) return true;
  // A null frame tells the encoder that no more are coming, so it releases the ones it held back;
  // EOF here means it was already told.
  int rc = avcodec_send_frame(im.codec, nullptr);
  if (rc < 0 && rc != AVERROR_EOF) {
    error = "video: cannot flush the encoder: " + av_message(rc);
    return false;
  }
  if (!im.drain(error)) return false;
  if ((rc = av_write_trailer(im.fmt)) < 0) {
    error = "video: cannot finish \"" + im.file + "\": " + av_message(rc);
    return false;
  }
  // Closed before the rename, so the buffered end of the file is written by the time it appears
  // under its final name.
  avio_closep(&im.fmt->pb);
  std::error_code ec;
  std::filesystem::rename(im.tmp, im.file, ec);
  if (ec) {
    error = "video: cannot move the video into place at \"" + im.file + "\": " + ec.message();
    return false;
  }
  // Set last: after a failure in any step above, the destructor still removes the temporary file.
  im.finished = true;
  return true;
}

}  // namespace bc::media
