// The replay view: the speeds move the playhead by real time × speed, the keys and the scrub bar
// land on the right sample, and closing puts the scene back as it was.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "app/systems.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/replay/replay_recorder.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus.h"
#include "engine/ui/image.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "replay/ReplayView.h"
#include "support/game_test_env.h"

namespace {

using bc::InputEvent;
using bc::InputSystem;
using bc::Key;

constexpr double kFrame = 1.0 / 60;

// Opens the replay view over a small scene with its own camera and menu, so tests can check both
// the view and what it must leave alone. The box's x equals the replay time in seconds, which
// gives the camera tests an easy expected position.
class View : public ::testing::Test {
 protected:
  void SetUp() override {
    game_test::reset_environment();
    bc::app::Options o;
    o.headless = true;
    o.width = 640;
    o.height = 360;
    ASSERT_TRUE(bc::app::add_systems(world, o));
    bc::GameObject* cam = world.create_object("Main Camera");
    cam->tag = "MainCamera";
    camera = cam->add_component<bc::Camera>();
    run_canvas = world.create_object("Canvas")->add_component<bc::Canvas>();
    // The scene's own menu, with the keys' focus on its first of two buttons.
    for (int i = 0; i < 2; ++i) {
      bc::GameObject* b = world.create_object("Menu" + std::to_string(i), &run_canvas->transform());
      b->add_component<bc::UIRect>()->anchored_position = {-300.0f + 600.0f * i, 0};
      b->add_component<bc::Image>();
      menu[i] = b->add_component<bc::Button>();
      menu[i]->add_click_listener([this] { ++menu_clicks; });
    }
    run_canvas->game_object().add_component<bc::FocusScope>()->first = menu[0];
    menu[1]->game_object().add_component<bc::KeyShortcut>()->key = "r";
    // One frame passes with the menu alone, so it is running before the view opens on top of it.
    world.step_frame(kFrame);
    // Four seconds of a box moving right at one unit a second, sampled every physics step.
    bc::GameObject* box = world.create_object("spine1");
    box->tag = "StickMan";
    box->add_component<bc::SpriteRenderer>();
    auto* rec = world.system<bc::replay::ReplayRecorder>();
    rec->start({});
    // The bound is inclusive: 201 frames, 0.02 s apart, span 200 × 0.02 = 4 s. Sample n therefore
    // belongs to the moment n × 0.02 s.
    for (int i = 0; i <= 200; ++i) {
      box->transform().set_position({i * 0.02f, 0, 0});
      world.step_frame(0.02);
    }
    rec->stop();
    replay = std::make_shared<bc::replay::Replay>(rec->replay());
    ASSERT_EQ(replay->sample_count(), 201u);
    view = ReplayView::open(world, replay, [this] { ++closed; });
    ASSERT_NE(view, nullptr);
    world.step_frame(kFrame);  // the first frame shows the first sample
  }
  // Down and up go into separate frames, so one press takes 1/30 s and a playing view moves on
  // meanwhile. Tests that compare exact samples pause first.
  void press(Key k) {
    InputSystem::post({InputEvent::Type::KeyDown, {}, k, 0});
    world.step_frame(kFrame);
    InputSystem::post({InputEvent::Type::KeyUp, {}, k, 0});
    world.step_frame(kFrame);
  }

  bc::World world;
  bc::Camera* camera = nullptr;
  bc::Canvas* run_canvas = nullptr;
  std::shared_ptr<bc::replay::Replay> replay;
  ReplayView* view = nullptr;
  int closed = 0;
  bc::Button* menu[2] = {};
  int menu_clicks = 0;
};

TEST_F(View, OpensAtTheFirstSampleOnTheRunCameraAtNormalSpeed) {
  EXPECT_DOUBLE_EQ(view->time(), 0);
  EXPECT_EQ(view->sample(), 0u);
  EXPECT_FLOAT_EQ(view->speed(), 1);
  EXPECT_EQ(view->camera(), ReplayView::CameraMode::Run);
  EXPECT_TRUE(view->playing());
  auto* ui = world.system<bc::UISystem>();
  EXPECT_NE(ui->solo_canvas(), run_canvas);  // the run's own UI is hidden
  // A mask with a single bit makes the camera draw the replay's layer and leave out the scene's
  // other layers.
  EXPECT_EQ(camera->culling_mask, 1u << bc::replay::kReplayLayer);
}

TEST_F(View, EachSpeedMovesThePlayheadByRealTimeTimesTheSpeed) {
  const float speeds[] = {1 / 16.0f, 1 / 8.0f, 1 / 4.0f, 1 / 2.0f, 1, 2, 4};
  for (int i = 0; i < 7; ++i) {
    view->set_speed_index(i);
    EXPECT_FLOAT_EQ(view->speed(), speeds[i]);
    view->seek(0.5);
    view->set_playing(true);
    // Thirty frames are 0.5 s of real time. From 0.5 the playhead reaches 0.53125 at 1/16 and 2.5
    // at speed 4, well short of the 4 s end.
    for (int f = 0; f < 30; ++f) world.step_frame(kFrame);
    EXPECT_NEAR(view->time(), 0.5 + 0.5 * speeds[i], 1e-6) << "speed " << speeds[i];
    EXPECT_EQ(view->sample(), replay->sample_at(view->time()));
  }
}

TEST_F(View, KeysPauseStepAndChangeSpeedWithinItsRange) {
  press(Key::Space);
  EXPECT_FALSE(view->playing());
  const double t = view->time();
  world.step_frame(kFrame);
  EXPECT_DOUBLE_EQ(view->time(), t);  // paused
  // One second in, there are samples on both sides, so neither end of the replay can limit the
  // steps below.
  view->seek(1.0);
  const size_t at = view->sample();
  press(Key::Right);
  EXPECT_EQ(view->sample(), at + 1);
  press(Key::Left);
  press(Key::Left);
  // One step forward and two back from the starting sample leave the playhead one before it.
  EXPECT_EQ(view->sample(), at - 1);
  // Two presses get from 1 to 4 and the other eight must change nothing; going down, six reach
  // 1/16 and four are left over.
  for (int i = 0; i < 10; ++i) press(Key::Up);
  EXPECT_FLOAT_EQ(view->speed(), 4);
  for (int i = 0; i < 10; ++i) press(Key::Down);
  EXPECT_FLOAT_EQ(view->speed(), 1 / 16.0f);
}

TEST_F(View, TheScrubLandsOnTheSampleOfThatMoment) {
  const double length = replay->duration();
  ASSERT_NEAR(length, 4.0, 1e-3);
  // 0.999 falls at 3.996 s, between samples 199 and 200, while 1.0 tests the very end, where an
  // index could run past the last sample.
  for (float f : {0.0f, 0.25f, 0.5f, 0.999f, 1.0f}) {
    view->scrub_to(f);
    EXPECT_EQ(view->sample(), replay->sample_at(f * length)) << f;
  }
  view->scrub_to(0.5f);
  // Half of 4 s is 2 s, and 2 / 0.02 = 100.
  EXPECT_EQ(view->sample(), 100u);
  // Between two samples, "back" lands on the earlier one, "forward" on the later one.
  view->seek(2.01);
  // 2.01 s lies between sample 100 at 2.00 s and sample 101 at 2.02 s. The first step moves the
  // playhead, so the test seeks again before stepping the other way.
  view->step(-1);
  EXPECT_EQ(view->sample(), 100u);
  view->seek(2.01);
  view->step(1);
  EXPECT_EQ(view->sample(), 101u);
  // The bar itself: a press at its middle.
  view->set_playing(false);
  auto* ui = world.system<bc::UISystem>();
  auto at = ui->locate("ReplayCanvas/Bar/Scrub");
  ASSERT_TRUE(at);
  InputSystem::post({InputEvent::Type::PointerDown, *at, Key::None, 0});
  world.step_frame(kFrame);
  InputSystem::post({InputEvent::Type::PointerUp, *at, Key::None, 0});
  world.step_frame(kFrame);
  // One hundredth of the length, about 0.04 s or two samples, allows for the press landing on a
  // whole pixel.
  EXPECT_NEAR(view->time(), length / 2, length / 100);
}

TEST_F(View, TheFreeCameraZoomsAndTheFollowCameraFindsTheRider) {
  view->set_camera(ReplayView::CameraMode::Free);
  const float before = view->view_size();
  InputSystem::post({InputEvent::Type::Scroll, {320, 180}, Key::None, 2});
  world.step_frame(kFrame);
  EXPECT_NEAR(view->view_size(), before * 0.85f * 0.85f, 1e-3);  // two notches in
  InputSystem::post({InputEvent::Type::KeyDown, {}, Key::D, 0});
  // Read after the key event is posted but before a frame handles it, so the whole movement of the
  // ten frames counts.
  const float x = view->view_centre().x;
  for (int i = 0; i < 10; ++i) world.step_frame(kFrame);
  InputSystem::post({InputEvent::Type::KeyUp, {}, Key::D, 0});
  EXPECT_GT(view->view_centre().x, x);

  view->set_camera(ReplayView::CameraMode::Follow);
  view->seek(3);
  view->set_playing(false);
  // Playback is paused at 3 s, so the target stands still while the camera has 400 frames, about
  // 6.7 s, to settle on it.
  for (int i = 0; i < 400; ++i) world.step_frame(kFrame);
  EXPECT_NEAR(view->view_centre().x, 3.0, 0.05);  // the box is at 3 after 3 s
  EXPECT_NEAR(view->view_size(), 8, 0.05);
}

TEST_F(View, TheSceneMenuUnderneathGetsNoKeys) {
  // Each of these keys could reach the menu: Right by moving its focus, Return by clicking the
  // focused button, R through the shortcut.
  press(Key::Right);
  press(Key::Return);
  press(Key::R);  // the hidden menu's shortcut
  EXPECT_EQ(menu_clicks, 0);
  press(Key::Escape);
  press(Key::R);  // the view closed: the shortcut works again
  EXPECT_EQ(menu_clicks, 1);
  // Focus still on the first button also shows that the earlier Right did not move it to the
  // second.
  EXPECT_EQ(world.system<bc::UISystem>()->focused(), menu[0]);
}

TEST_F(View, EscapeClosesAndPutsTheSceneBack) {
  // Position and size both differ from the camera's own values, so the checks after closing cannot
  // pass by coincidence.
  view->set_free_view({40, 3}, 2);
  world.step_frame(kFrame);
  ASSERT_NEAR(camera->transform().position().x, 40, 1e-4);  // the view drives the scene's camera
  press(Key::Escape);
  // The fixture leaves position and size unset, so the origin and 5 are the values the camera had
  // before the view opened.
  EXPECT_EQ(camera->transform().position(), bc::Vec3(0, 0, 0));
  EXPECT_FLOAT_EQ(camera->orthographic_size, 5);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ReplayView::instance);
  EXPECT_EQ(camera->culling_mask, 0xFFFFFFFFu);
  EXPECT_EQ(world.system<bc::UISystem>()->solo_canvas(), nullptr);
  EXPECT_EQ(world.find("Replay Stage"), nullptr);
}

// On a 4:3 screen every control of the bar lies on the screen, the close button too.
TEST(ViewLayout, TheBarStaysWholeOnANarrowScreen) {
  // This test builds its own world because the screen size goes into add_systems(), and the
  // fixture's is 640 by 360.
  game_test::reset_environment();
  bc::World world;
  bc::app::Options o;
  o.headless = true;
  o.width = 480;
  o.height = 360;
  ASSERT_TRUE(bc::app::add_systems(world, o));
  world.create_object("Main Camera")->add_component<bc::Camera>();
  auto* rec = world.system<bc::replay::ReplayRecorder>();
  rec->start({});
  for (int i = 0; i < 10; ++i) world.step_frame(0.02);
  rec->stop();
  auto replay = std::make_shared<bc::replay::Replay>(rec->replay());
  ASSERT_NE(ReplayView::open(world, replay, [] {}), nullptr);
  world.step_frame(kFrame);
  const nlohmann::json shown = world.system<bc::UISystem>()->visible_report();
  int bar_controls = 0;
  for (const auto& c : shown["controls"]) {
    // rfind with position 0 tests for a prefix, so controls outside the bar are skipped.
    if (c["path"].get<std::string>().rfind("ReplayCanvas/Bar/", 0) != 0) continue;
    ++bar_controls;
    const auto& r = c["rect"];
    EXPECT_GE(r[0].get<int>(), 0) << c.dump();
    // The rectangle holds x, y, width, height; left edge plus width must not pass 480.
    EXPECT_LE(r[0].get<int>() + r[2].get<int>(), o.width) << c.dump();
  }
  // Without a minimum count, a report with no bar controls would pass the loop unchecked.
  EXPECT_GE(bar_controls, 11) << shown["controls"].dump(1);
}

}  // namespace
