#pragma once
// A World with a recording component type, stepped at a fixed frame time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace bc::test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

/// Writes every callback into the journal as "name:callback".
class Recorder : public Component {
 public:
  std::string label = "r";
  int value = 0;
  Ref<GameObject> other;
  Ref<Recorder> peer;
  TemplateRef spawn;
  std::vector<int> numbers;
  int pinged = 0;
  void awake() override { journal().push_back(label + ":awake"); }
  void on_enable() override { journal().push_back(label + ":enable"); }
  void start() override { journal().push_back(label + ":start"); }
  void update() override { journal().push_back(label + ":update"); }
  void fixed_update() override { journal().push_back(label + ":fixed"); }
  void on_disable() override { journal().push_back(label + ":disable"); }
  void on_destroy() override { journal().push_back(label + ":destroy"); }
  void ping() { ++pinged; }
  void ping_with(int v) { pinged += v; }
  /// Delays many pings from inside a delayed call, so the pending list grows under it.
  void fan_out() {
    for (int i = 0; i < 64; ++i) invoke("ping", 0);
  }
};

inline void register_test_types() {
  static bool done = false;
  if (done) return;
  done = true;
  types()
      .add<Recorder>("Recorder")
      .field("label", &Recorder::label)
      .field("value", &Recorder::value)
      .field("other", &Recorder::other)
      .field("peer", &Recorder::peer)
      .field("spawn", &Recorder::spawn)
      .field("numbers", &Recorder::numbers)
      .method("ping", &Recorder::ping)
      .method("ping_with", &Recorder::ping_with)
      .method("fan_out", &Recorder::fan_out);
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_test_types();
    journal().clear();
    log::set_echo(false);
    log::clear_errors();
    resources::set_roots({std::string(BONECRASH_TEST_FIXTURES) + "/core"});
  }
  void TearDown() override { log::set_echo(true); }

  /// Steps n frames of dt seconds.
  void frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) world.step_frame(dt);
  }
  /// Journal entries that start with label.
  std::vector<std::string> of(const std::string& label) const {
    std::vector<std::string> out;
    for (const auto& e : journal())
      if (e.rfind(label + ":", 0) == 0) out.push_back(e);
    return out;
  }

  World world;
};

}  // namespace bc::test
