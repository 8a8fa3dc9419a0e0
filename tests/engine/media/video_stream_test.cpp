#include <gtest/gtest.h>
#include <httplib.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/video_player.h"
#include "engine/media/video_stream.h"
#include "engine/render/runtime_images.h"
#include "support/loopback_server.h"

namespace {

/// A short clip made here with libavcodec: `frames` frames of 64 x 48 at 25 fps, MPEG-4 in
/// Matroska, each frame a flat grey a little lighter than the last.
std::string make_clip(int frames) {
  const auto file = std::filesystem::temp_directory_path() / ("bc_clip_" + std::to_string(::getpid()) + ".mkv");
  AVFormatContext* out = nullptr;
  avformat_alloc_output_context2(&out, nullptr, "matroska", file.c_str());
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVStream* st = avformat_new_stream(out, nullptr);
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  enc->width = 64;
  enc->height = 48;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = {1, 25};
  enc->framerate = {25, 1};
  enc->gop_size = 5;
  if (out->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  avcodec_open2(enc, codec, nullptr);
  avcodec_parameters_from_context(st->codecpar, enc);
  st->time_base = enc->time_base;
  avio_open(&out->pb, file.c_str(), AVIO_FLAG_WRITE);
  if (avformat_write_header(out, nullptr) < 0) return {};
  AVFrame* f = av_frame_alloc();
  f->format = enc->pix_fmt;
  f->width = enc->width;
  f->height = enc->height;
  av_frame_get_buffer(f, 0);
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(enc, pkt) == 0) {
      av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(out, pkt);
    }
  };
  for (int i = 0; i < frames; ++i) {
    av_frame_make_writable(f);
    for (int p = 0; p < 3; ++p)
      for (int y = 0; y < (p ? 24 : 48); ++y)
        memset(f->data[p] + y * f->linesize[p], p ? 128 : 40 + i * 10, p ? 32 : 64);
    f->pts = i;
    avcodec_send_frame(enc, f);
    drain();
  }
  avcodec_send_frame(enc, nullptr);
  drain();
  av_write_trailer(out);
  avio_closep(&out->pb);
  av_packet_free(&pkt);
  av_frame_free(&f);
  avcodec_free_context(&enc);
  avformat_free_context(out);
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(file);
  return bytes;
}

using Server = test_support::LoopbackServer;

/// Plays the stream on a simulated clock of 1/60 s steps until it ends (or 10 s of wall time).
std::vector<bc::media::VideoFrame> play(bc::media::VideoStream& v) {
  std::vector<bc::media::VideoFrame> shown;
  double t = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!v.finished() && std::chrono::steady_clock::now() < end) {
    bc::media::VideoFrame f;
    if (v.take_frame_due(t, f)) shown.push_back(std::move(f));
    t += 1.0 / 60;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return shown;
}

TEST(VideoStream, PlaysAClipServedOverHttpToItsEnd) {
  const std::string clip = make_clip(12);
  ASSERT_GT(clip.size(), 100u);
  Server s;
  s.server.Get("/clip.mkv",
               [&](const httplib::Request&, httplib::Response& r) { r.set_content(clip, "video/x-matroska"); });
  bc::media::VideoStream v(s.url("/clip.mkv"), 32, 32);
  const auto shown = play(v);
  ASSERT_TRUE(v.finished());
  EXPECT_FALSE(v.failed()) << v.error();
  EXPECT_EQ(v.frames_decoded(), 12);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().width, 32) << "scaled down into the box";
  EXPECT_EQ(shown.back().height, 24);
  EXPECT_NEAR(shown.back().time, 11 / 25.0, 1e-3);
  EXPECT_GT(shown.back().rgba[0], shown.front().rgba[0]) << "later frames are lighter";
}

TEST(VideoStream, BadAddressesFailWithAReason) {
  Server s;
  s.server.Get("/junk",
               [](const httplib::Request&, httplib::Response& r) { r.set_content("not a video", "video/mp4"); });
  for (const std::string& url : {s.url("/missing.mp4"), s.url("/junk"), std::string("ftp://127.0.0.1/x.mp4")}) {
    bc::media::VideoStream v(url);
    play(v);
    EXPECT_TRUE(v.finished()) << url;
    EXPECT_TRUE(v.failed()) << url;
    EXPECT_FALSE(v.error().empty()) << url;
  }
}

TEST(VideoStream, DroppingAStalledStreamDoesNotWaitForIt) {
  Server s;
  s.server.Get("/stall.mkv", [&](const httplib::Request&, httplib::Response& r) {
    s.stall(20);
    r.set_content("x", "video/x-matroska");
  });
  const auto t0 = std::chrono::steady_clock::now();
  {
    bc::media::VideoStream v(s.url("/stall.mkv"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
}

TEST(VideoPlayer, PlaysWebAddressesIntoItsPictureAndRefusesOthers) {
  const std::string clip = make_clip(6);
  Server s;
  s.server.Get("/clip.mkv",
               [&](const httplib::Request&, httplib::Response& r) { r.set_content(clip, "video/x-matroska"); });
  bc::log::set_echo(false);
  struct Case {
    std::string url;
    bool ok;
  } cases[] = {{s.url("/clip.mkv"), true}, {"/etc/passwd", false}, {"file:///etc/hostname", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    bc::World world;
    auto* player = world.create_object("video")->add_component<bc::VideoPlayer>();
    std::optional<bool> finished;
    player->on_finished = [&](bool ok) { finished = ok; };
    player->url = c.url;
    player->play();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished && std::chrono::steady_clock::now() < end) {
      world.step_frame(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(finished.has_value());
    EXPECT_EQ(*finished, c.ok);
    EXPECT_EQ(player->frames_shown() > 0, c.ok);
    if (c.ok) {
      const auto* px = bc::runtime_images::get(player->picture());
      ASSERT_NE(px, nullptr);
      EXPECT_EQ(px->width, 64);
    }
  }
  bc::log::set_echo(true);
}

}  // namespace
