/*
 * Runs video decoding end to end: a clip built in memory is served by a loopback HTTP server and
 * pulled through a VideoStream or a VideoPlayer. The stream tests feed in their own clock, while
 * the player test steps a World and waits for a callback. Playback loops are bounded by wall time,
 * so a source that never ends fails an expectation instead of hanging the run. Request handlers
 * capture locals by reference, so the clip is declared before the server and outlives it.
 */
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
#include "support/video_clip.h"
#include "support/loopback_server.h"

namespace {

std::string make_clip(int frames) { return test_support::make_clip({.frames = frames}); }

using Server = test_support::LoopbackServer;

/// Plays the stream on a simulated clock of 1/60 s steps until it ends (or 10 s of wall time).
std::vector<bc::media::VideoFrame> play(bc::media::VideoStream& v) {
  std::vector<bc::media::VideoFrame> shown;
  double t = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The clock moves on whether or not a frame was due. Each step costs at least 1 ms of real time,
  // so one second of video needs 60 steps, not a real second.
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
  // play() also returns when its time runs out, so this has to hold before the counts below mean
  // anything.
  ASSERT_TRUE(v.finished());
  EXPECT_FALSE(v.failed()) << v.error();
  EXPECT_EQ(v.frames_decoded(), 12);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().width, 32) << "scaled down into the box";
  EXPECT_EQ(shown.back().height, 24);
  // Twelve frames at 25 per second start at time 0, so the last has index 11 and time 11 / 25 =
  // 0.44 s.
  EXPECT_NEAR(shown.back().time, 11 / 25.0, 1e-3);
  EXPECT_GT(shown.back().rgba[0], shown.front().rgba[0]) << "later frames are lighter";
}

TEST(VideoStream, BadAddressesFailWithAReason) {
  Server s;
  s.server.Get("/junk",
               [](const httplib::Request&, httplib::Response& r) { r.set_content("not a video", "video/mp4"); });
  // Three different failures: a path without a handler, a body that is no video, and a scheme
  // other than HTTP.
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
    // The inner scope puts the stream's destructor inside the timed span; the server is torn down
    // only after the measurement.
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
    // Set before play(), so a refusal reported from within that call is heard too. The empty
    // optional tells "not yet" from "failed".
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
