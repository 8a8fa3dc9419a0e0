#pragma once
// A World with input, UI and scene taps, a screen of a chosen size, and scene JSON built in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/register.h"
#include "engine/ui/scene_taps.h"
#include "engine/ui/ui_system.h"

namespace bc::test {

/// Receives button calls and taps.
struct Receiver : Component {
  std::vector<std::string> got;
  void hit(int v) { got.push_back("hit " + std::to_string(v) + " @" + std::to_string(world().frame_count())); }
  void reset() { got.push_back("reset"); }
  void on_pointer_tap() override { got.push_back("tap @" + std::to_string(world().frame_count())); }
};

inline void register_fixture_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_ui_types();
  types().add<Receiver>("UiTestReceiver").method("hit", &Receiver::hit).method("reset", &Receiver::reset);
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_fixture_types();
    log::set_echo(false);
    log::clear_errors();
    input = world.add_system(std::make_unique<InputSystem>());
    ui = world.add_system(std::make_unique<UISystem>());
    ui->set_screen_size(screen);
    ui->connect(*input);
    taps = world.add_system(std::make_unique<SceneTapSystem>([this](Vec2 at) { return pick(at); }));
    SDL_FlushEvents_all();
  }
  void TearDown() override { log::set_echo(true); }

  static void SDL_FlushEvents_all();

  /// Builds scene objects from {"objects": [...]}; fails the test on a load error.
  std::vector<GameObject*> build(const std::string& json_text) {
    auto roots = world.build_objects(nlohmann::json::parse(json_text), "test_scene");
    EXPECT_FALSE(roots.empty()) << (log::errors().empty() ? "" : log::errors().back());
    return roots;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step_frame(1.0 / 60.0);
  }
  void script(const std::string& text) {
    std::string err;
    auto s = parse_input_script(text, "script", &err);
    ASSERT_TRUE(s) << err;
    input->set_script(*s);
  }

  /// The fake scene picker: the object under every point, when set.
  GameObject* pick(Vec2 at) {
    picked_at.push_back(at);
    return behind.get();
  }

  Vec2 screen{1920, 1080};
  World world;
  InputSystem* input = nullptr;
  UISystem* ui = nullptr;
  SceneTapSystem* taps = nullptr;
  Ref<GameObject> behind;
  std::vector<Vec2> picked_at;
};

}  // namespace bc::test
