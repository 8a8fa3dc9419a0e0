/*
 * Plays a planned run by posting pointer events, one small step per frame. frame_update moves
 * through the stages in order: wait for the launch controls, click the mount button the planned
 * number of times, hold the launch button until the gauge reaches the level, then leave the run
 * alone. Hazards are placed once, outside those stages, and the end of the run is watched in every
 * frame. The report section reads the run's state separately and works without a driver.
 */
#include "app/run_driver.h"

#include <nlohmann/json.hpp>

#include "app/run_framing.h"
#include "engine/core/log.h"
#include "engine/core/report.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "pools/PoolsControll.h"
#include "progression/Loading.h"
#include "run/controll_game.h"
#include "run/run_add_Force.h"

namespace bc::app {
namespace {
constexpr const char* kNextMount = "Canvas/MountControls/Next";
constexpr const char* kLaunchButton = "Canvas/LaunchControls/LaunchButton";
// A click in frame 100 is followed by the next in frame 109: the eight frames between only count
// down.
constexpr int kFramesBetweenClicks = 8;

bool launch_controls_up(const controll_game& run) {
  return run.checkPos && !run.objAll.empty() && run.objAll[0] && run.objAll[0]->active_in_hierarchy();
}
}  // namespace

RunDriver::RunDriver(World& world, RunPlan plan) : world_(world), plan_(std::move(plan)) {}

// The control is located anew at each press, so a moved one is still hit. When it is not found,
// holding_ stays false, which makes the Launch stage try again in the next frame.
void RunDriver::press(const char* ui_path) {
  UISystem* ui = world_.system<UISystem>();
  auto at = ui ? ui->locate(ui_path) : std::nullopt;
  if (!at) {
    log::error("run driver: the control \"", ui_path, "\" is not on screen");
    return;
  }
  InputSystem::post({InputEvent::Type::PointerDown, *at, Key::None, 0});
  holding_ = true;
}

void RunDriver::release() {
  InputSystem::post({InputEvent::Type::PointerUp, {}, Key::None, 0});
  holding_ = false;
}

void RunDriver::click(const char* ui_path) {
  press(ui_path);
  release();
}

void RunDriver::place_items() {
  // Set before anything can fail, so a missing holder or slot is logged once and not in every
  // frame.
  placed_ = true;
  Loading* holder = Loading::instance.get();
  if (!holder) {
    log::error("run driver: no catalogue holder to place hazards with");
    return;
  }
  for (auto [slot, item] : plan_.place) {
    if (slot >= static_cast<int>(holder->listItem.size())) {
      log::error("run driver: the map has ", holder->listItem.size(), " item slots; slot ", slot, " does not exist");
      continue;
    }
    holder->listItem[static_cast<size_t>(slot)] = item;
  }
}

void RunDriver::frame_update(float) {
  controll_game* run = controll_game::instance.get();
  // The marker holder fills one variant per slot at its start; items go in before they are shown.
  if (!placed_ && run && world_.frame_count() >= 1) place_items();
  // Comes before the returns below, so the time limit also works while there is no run or a wait
  // is counting down.
  watch_end();
  if (!run) return;
  if (wait_frames_ > 0) {
    --wait_frames_;
    return;
  }
  switch (stage_) {
    case Stage::WaitControls:
      if (launch_controls_up(*run)) stage_ = Stage::Mount;
      break;
    case Stage::Mount:
      // A step counts as done once clicked, even if the button was not found, so the stage cannot
      // get stuck here. Without a planned launch the driver stays in this stage and never touches
      // the gauge.
      if (mounts_done_ < plan_.mount) {
        click(kNextMount);
        ++mounts_done_;
        wait_frames_ = kFramesBetweenClicks;
      } else if (plan_.launch) {
        stage_ = Stage::Launch;
        wait_frames_ = plan_.mount > 0 ? 20 : 0;  // new seat joints come 0.1 s after a change
      }
      break;
    case Stage::Launch: {
      // The first pass only presses; the gauge is read from the next frame on, while the button is
      // held down.
      if (!holding_) {
        press(kLaunchButton);
        break;
      }
      run_add_Force* gauge = launch_gauge();
      if (!gauge) {
        log::error("run driver: no launch gauge in the scene");
        // Lets go here too, so the pointer does not stay down for the rest of the run.
        release();
        stage_ = Stage::Flying;
        break;
      }
      // The level is always set here, as only a plan with a launch enters this stage. The small
      // tolerance absorbs float rounding: for 0.8 the button is let go from 0.7999 on.
      if (gauge->run_timeFore >= *plan_.launch - 1e-4f) {
        release();
        stage_ = Stage::Flying;
      }
      break;
    }
    case Stage::Flying:
      break;
  }
}

// Reuses the gauge found before while it is active and not being destroyed; otherwise it searches
// again, and the result may be null.
run_add_Force* RunDriver::launch_gauge() {
  if (run_add_Force* kept = gauge_.get()) {
    const GameObject& o = kept->game_object();
    if (o.active_in_hierarchy() && !o.destroying()) return kept;
  }
  gauge_ = world_.find_object_of_type<run_add_Force>();
  return gauge_.get();
}

void RunDriver::watch_end() {
  if (!plan_.until_end) return;
  controll_game* run = controll_game::instance.get();
  // Tested before the time limit, so a run that has paid out quits with 0 even when the limit
  // passes in the same frame.
  if (run && run->run_paid_out()) {
    world_.request_quit(0);
    return;
  }
  // Game time stands still behind a paused or ended panel; the wall clock bounds that case.
  if (world_.time() > *plan_.until_end || world_.unscaled_time() > *plan_.until_end * 4 + 30) {
    log::error("run driver: the run did not end within ", *plan_.until_end, " s of game time");
    world_.request_quit(3);
  }
}

void add_run_report_section() {
  // The lambda captures nothing and looks the controller up itself, so it reports the run that
  // exists when it is called, or nulls when there is none.
  report::set_section("run", [] {
    nlohmann::json r;
    controll_game* run = controll_game::instance.get();
    // Needs the open panel as well as the payout, while watch_end quits on the payout alone.
    r["ended"] = run && run->end_panel_open() && run->run_paid_out();
    if (!run) {
      r["counters"] = nullptr;
      r["end_panel"] = nullptr;
      return r;
    }
    r["counters"] = {
        {"scoreInGame", run->scoreInGame}, {"scoreDame", run->scoreDame}, {"scoreBone", run->scoreBone},
        {"scoreBay", run->scoreBay},       {"scoreQuay", run->scoreQuay}, {"scoreVoXUong", run->scoreVoXUong},
        {"scorexevo", run->scorexevo},     {"timeFly", run->timeFly},     {"intFlip", run->intFlip},
        {"intBra", run->intBra},           {"intVeh", run->intVeh},       {"coinVD", run->coinVD}};
    r["vehicle"] = run->intCar;
    r["rider"] = run->intChar;
    r["score_line"] = run->txtScoreingame ? run->txtScoreingame->text : std::string();
    // For tuning the content's scale and the camera from the shell.
    r["rider_height"] = run->rider_height();
    r["view_size"] = run->launch_view_size();
    const FramingCounts& f = RunFraming::counts();
    r["live_frames"] = f.live_frames;
    r["root_on_screen_frames"] = f.root_on_screen_frames;
    r["root_in_centre_frames"] = f.root_in_centre_frames;
    r["mount_position"] = run->PointPosition;
    // Pools are filled at set-up: a run should make nothing once launched.
    if (PoolsControll::objects_made_at_launch > 0)
      r["objects_made_after_launch"] = PoolsControll::objects_made - PoolsControll::objects_made_at_launch;
    else
      r["objects_made_after_launch"] = nullptr;
    if (run->end_panel_open()) {
      nlohmann::json lines = nlohmann::json::array();
      // A missing text becomes an empty string, so the other lines keep their positions.
      for (const auto& t : run->txtallEndGame) lines.push_back(t ? t->text : std::string());
      r["end_panel"] = lines;
    } else {
      r["end_panel"] = nullptr;
    }
    return r;
  });
}

}  // namespace bc::app
