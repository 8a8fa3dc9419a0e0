/*
 * Loads a replay file and either opens it in the on-screen view or renders it into a video. Both
 * paths add their own main camera, coloured from the replay's header. The export drives the world
 * itself: for each output frame it poses the stage at a replay time, copies the stage's camera
 * pose to the real camera, steps the world, reads the pixels back and feeds the encoder. A failed
 * step ends the export with exit code 1.
 */
#include "app/replay_mode.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/systems.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/media/video_encoder.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/replay/replay_file.h"
#include "engine/replay/replay_stage.h"
#include "replay/ReplayView.h"

namespace bc::app {
namespace {

constexpr int kVideoFps = 30;

Camera* add_main_camera(World& world, const replay::Replay& r) {
  GameObject* o = world.create_object("Main Camera");
  o->tag = "MainCamera";
  auto* cam = o->add_component<Camera>();
  cam->background_color = r.header.background;
  return cam;
}

void fail(const std::string& error) {
  log::error("app: ", error);
  std::fprintf(stderr, "bonecrash: %s\n", error.c_str());
}

}  // namespace

bool open_replay(World& world, const Options& o, std::string& error) {
  auto r = replay::load(o.replay, error);
  if (!r) return false;
  auto shared = std::make_shared<replay::Replay>(std::move(*r));
  add_main_camera(world, *shared);
  if (!ReplayView::open(world, shared)) {
    error = "the replay \"" + o.replay + "\" has nothing to show";
    return false;
  }
  return true;
}

int export_video(const Options& o) {
  // Run from the game's replay view, the progress goes down a pipe the game may close (the
  // view closed): the export goes on without a reader.
  std::signal(SIGPIPE, SIG_IGN);
  std::string error;
  auto loaded = replay::load(o.replay, error);
  if (!loaded) {
    fail(error);
    return 1;
  }
  const replay::Replay r = std::move(*loaded);
  // The world is built from a changed copy of the options: headless, and sized like the video, so
  // the pixels read back have the dimensions the encoder was opened with.
  Options vo = o;
  vo.headless = true;
  vo.width = o.video_width;
  vo.height = o.video_height;
  World world;
  if (!add_systems(world, vo)) return 1;
  RenderSystem* rs = world.system<RenderSystem>();
  // add_systems turns drawing off for a headless world; here each frame has to be drawn.
  rs->draw_enabled = true;
  Camera* cam = add_main_camera(world, r);
  replay::ReplayStage stage(world, r);

  auto encoder = media::VideoEncoder::open(o.export_video, o.video_width, o.video_height, kVideoFps, error);
  if (!encoder) {
    fail(error);
    return 1;
  }
  const double length = r.duration() / o.video_speed;
  // A 10 s replay at speed 2 lasts 5 s and gives 150 frames; a replay of zero length still gives
  // one.
  const long frames = std::max(1L, std::lround(length * kVideoFps));
  log::info("export: ", o.replay, " -> ", o.export_video, ", ", frames, " frames at ", o.video_width, "x",
            o.video_height, ", speed ", o.video_speed);
  int last_percent = -1;
  for (long k = 0; k < frames; ++k) {
    // Maps the output frame to replay time: frame 45 at speed 2 shows 45 / 30 * 2 = 3 s.
    const double t = std::min(static_cast<double>(k) / kVideoFps * o.video_speed, r.duration());
    stage.show(t);
    const replay::CameraPose pose = stage.run_camera();
    cam->transform().set_position({pose.centre.x, pose.centre.y, -10});
    cam->orthographic_size = pose.size;
    world.step_frame(1.0 / kVideoFps);
    const std::vector<uint8_t> px = rs->read_pixels();
    // Rows are four bytes a pixel without padding, so a 1280 wide frame has a stride of 5120.
    if (px.empty() || !encoder->add_frame(px.data(), o.video_width * 4, error)) {
      // An empty read leaves error blank, hence the text of its own.
      fail(error.empty() ? "export: cannot read the drawn frame" : error);
      return 1;
    }
    const int percent = static_cast<int>((k + 1) * 100 / frames);
    // Prints only when the whole percentage changes: with 1000 frames, about every tenth one.
    if (percent != last_percent) {
      std::fprintf(stderr, "\rexport: frame %ld of %ld (%d%%)", k + 1, frames, percent);
      std::fflush(stderr);
      last_percent = percent;
    }
  }
  std::fprintf(stderr, "\n");
  if (!encoder->finish(error)) {
    fail(error);
    return 1;
  }
  std::fprintf(stderr, "export: wrote %s (%ld frames, %.2f s)\n", o.export_video.c_str(), frames,
               static_cast<double>(frames) / kVideoFps);
  log::info("export: wrote ", o.export_video);
  return 0;
}

}  // namespace bc::app
