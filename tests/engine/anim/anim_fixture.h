#pragma once
// A World with the animation systems, a scratch resource root for clip files, and small
// components that record animation events and carry a colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/anim_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/color_target.h"
#include "engine/anim/register.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace bc::test {

/// Receives animation events: each call records the frame and the argument.
class EventLog : public Component {
 public:
  struct Hit {
    uint64_t frame;
    int arg;
  };
  std::vector<Hit> hits;
  std::string play_on_hit;  // when set, the first hit plays this state
  void hit(int arg) {
    hits.push_back({world().frame_count(), arg});
    if (!play_on_hit.empty())
      if (auto* a = game_object().get_component<Animator>()) a->play(play_on_hit);
  }
  [[nodiscard]] std::vector<uint64_t> frames() const {
    std::vector<uint64_t> f;
    for (const auto& h : hits) f.push_back(h.frame);
    return f;
  }
};

/// Stands in for a sprite renderer.
class Tint : public Component, public ColorTarget {
 public:
  Color color;
  [[nodiscard]] Color target_color() const override { return color; }
  void set_target_color(Color c) override { color = c; }
};

inline void register_anim_test_types() {
  static bool done = false;
  if (done) return;
  done = true;
  register_anim_types();
  types().add<EventLog>("EventLog").method("hit", &EventLog::hit);
  types().add<Tint>("Tint");
}

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_anim_test_types();
    log::set_echo(false);
    log::clear_errors();
    clear_anim_cache();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (std::string("bc_anim_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    resources::set_roots({root_});
    add_anim_systems(world);
  }
  void TearDown() override {
    log::set_echo(true);
    clear_anim_cache();
    std::filesystem::remove_all(root_);
  }

  /// Writes a resource file ("anims/x" -> <root>/anims/x.json).
  void write(const std::string& path, const std::string& text) {
    auto file = root_ / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  void frames(int n, double dt) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }

  /// An object with an animator whose controller holds one state playing `clip` JSON.
  Animator* animated(GameObject* o, const std::string& clip, bool loop, float speed = 1) {
    write("anims/c", std::string(R"({"states": [{"name": "s", "loop": )") + (loop ? "true" : "false") +
                         ", \"speed\": " + std::to_string(speed) + ", \"clip\": " + clip + "}]}");
    auto* a = o->add_component<Animator>();
    a->set_controller(AnimController::load("anims/c"));
    return a;
  }

  [[nodiscard]] bool logged(const std::string& part) const {
    for (const auto& e : log::errors())
      if (e.find(part) != std::string::npos) return true;
    return false;
  }

  std::filesystem::path root_;
  World world;
};

}  // namespace bc::test
