#include "app/systems.h"

#include "app/app.h"
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/run_driver.h"
#include "app/run_framing.h"
#include "app/tap_router.h"
#include "app/window_settings.h"
#include "engine/anim/color_target.h"
#include "engine/anim/register.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/register.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/register.h"
#include "engine/replay/replay_recorder.h"
#include "engine/render/register.h"
#include "engine/render/render_system.h"
#include "engine/ui/graphic.h"
#include "engine/core/report.h"
#include "engine/ui/register.h"
#include "engine/ui/ui_system.h"
#include "actors/register.h"
#include "camera/register.h"
#include "hazards/register.h"
#include "pools/register.h"
#include "presentation/controll_sound.h"
#include "presentation/register.h"
#include "progression/register.h"
#include "replay/register.h"
#include "replay/run_replays.h"
#include "run/register.h"
#include "services/register.h"
#include "services/TestManager.h"

namespace bc::app {

void register_all_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_physics_types();
  register_render_types();
  register_anim_types();
  register_audio_types();
  register_ui_types();
  add_color_member(&Graphic::color);  // clips and tweens fade UI graphics too
  register_pools_types();
  register_run_types();
  register_progression_types();
  register_presentation_types();
  register_actors_types();
  register_camera_types();
  register_hazards_types();
  register_replay_types();
  register_services_types();
}

namespace {

/// F3 and F11 belong to the app, not to any scene; so does F9, the advert test panel of
/// debug builds (and of --debug starts).
class AppKeys : public EngineSystem {
 public:
  AppKeys(RenderSystem& r, World& w, bool debug) : render_(r), world_(w), debug_(debug) {}
  void frame_update(float) override {
    if (Input::key_pressed(Key::F3)) render_.toggle_debug_overlay();
    if (Input::key_pressed(Key::F11)) render_.toggle_fullscreen();
    if (debug_ && Input::key_pressed(Key::F9)) ZelvatMobileAds::TestManager::toggle(world_);
  }

 private:
  RenderSystem& render_;
  World& world_;
  bool debug_;
};

#ifdef NDEBUG
constexpr bool kDebugBuild = false;
#else
constexpr bool kDebugBuild = true;
#endif

/// Says on screen, every frame, that what the player earns is not being saved.
class ProgressNotice : public EngineSystem {
 public:
  void frame_update(float) override {
    std::string notice = progress_notice();
    if (!notice.empty()) ui::overlay_label(12, 12, notice, Color{0.6f, 0.05f, 0.05f, 1.0f}, 18);
  }
};
/// The last frame's split and the means so far: how much of a frame is Bullet's own.
void add_frame_split_line(const World& world, DebugDraw& d) {
  const FrameProfile& p = world.profile();
  const FrameSplit m = p.mean();
  char last[160];
  std::snprintf(last, sizeof last, "frame %.2f ms  bullet %.2f  step %.2f  update %.2f  draw %.2f", p.last.frame_ms,
                p.last.bullet_ms, p.last.physics_ms, p.last.update_ms, p.last.draw_ms);
  char mean[96];
  std::snprintf(mean, sizeof mean, "mean frame %.2f ms  bullet %.2f", m.frame_ms, m.bullet_ms);
  // Left, between the score lines at the top and the pose controls at the bottom, in two short
  // lines so they end before the key hints beside the shop buttons on a 4:3 screen; the physics
  // line goes under them.
  d.text(10, 250, last, Color::white());
  d.text(10, 270, mean, Color::white());
}

}  // namespace

bool add_systems(World& world, const Options& o) {
  auto* input = world.add_system(std::make_unique<InputSystem>(!o.headless));
  if (!o.input_script.empty() && !input->load_script(o.input_script)) return false;

  std::unique_ptr<RenderSystem> render = o.headless ? RenderSystem::create_headless(o.width, o.height)
                                                    : RenderSystem::create_window("Bonecrash", o.width, o.height, true);
  if (!render) {
    log::error("app: no ", o.headless ? "headless renderer" : "window", " could be made");
    return false;
  }
  RenderSystem* rs = world.add_system(std::move(render));
  restore_window(*rs, o);
  rs->debug_overlay = o.debug_overlay;
  // Software drawing costs tens of milliseconds a frame; headless runs draw only the frames
  // a screenshot asks for (the screenshot draws the current state itself).
  if (o.headless) rs->draw_enabled = false;
  rs->set_sorting_layers({"bg", "Default", "video", "fg"});
  auto* physics = world.add_system(std::make_unique<PhysicsWorld>());
  rs->set_debug_source([physics, &world](DebugDraw& d) {
    physics->draw_debug(d);
    add_frame_split_line(world, d);
  });
  auto* ui = world.add_system(std::make_unique<UISystem>());
  ui->attach(*rs);
  ui->connect(*input);
  report::set_section("ui", [ui] { return ui->visible_report(); });
  // The volumes the sound controller's sources play at now (what the volume settings did).
  report::set_section("sound", [] {
    controll_sound* s = controll_sound::instance.get();
    auto volume = [](const Ref<AudioSource>& src) -> nlohmann::json {
      return src ? nlohmann::json(src->volume()) : nlohmann::json();
    };
    if (!s) return nlohmann::json();
    return nlohmann::json{
        {"music", volume(s->musicSource)}, {"effects", volume(s->effectSourse)}, {"engine_loop", volume(s->Itemlaze)}};
  });
  add_tap_router(world);
  world.add_system(std::make_unique<AppKeys>(*rs, world, kDebugBuild || o.debug_overlay));
  world.add_system(std::make_unique<ProgressNotice>());

  add_anim_systems(world);
  AudioOptions audio;
  audio.mode = o.headless ? AudioMode::Silent : AudioMode::Auto;
  add_audio_system(world, audio);

  world.add_system(std::make_unique<replay::ReplayRecorder>(world));
  world.add_system(std::make_unique<RunReplays>(world, o.record));

  add_run_report_section();
  world.add_system(std::make_unique<RunFraming>(world));
  if (o.launch || o.mount > 0 || o.until_end || !o.place.empty())
    world.add_system(std::make_unique<RunDriver>(world, RunPlan{o.launch, o.mount, o.until_end, o.place}));
  return true;
}

bool FrameHooks::quit_requested_by_window(World&) { return Input::quit_requested(); }

bool FrameHooks::save_screenshot(World& world, const std::string& file) {
  RenderSystem* rs = world.system<RenderSystem>();
  return rs && rs->save_screenshot(file);
}

}  // namespace bc::app
