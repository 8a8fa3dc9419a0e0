/*
 * Counts the primitives the physics overlay draws for a small scene with a floor, a resting box
 * and a hinged ball.
 */
#include <string>

#include "physics_fixture.h"

namespace bc::test {
namespace {

// Tallies the calls and ignores their geometry. Texts are copied into strings, because a
// string_view does not own its characters.
class RecordingDraw : public DebugDraw {
 public:
  int lines = 0, circles = 0;
  std::vector<std::string> texts;
  void line(Vec3, Vec3, Color) override { ++lines; }
  void circle(Vec3, float, Color) override { ++circles; }
  void text(int, int, std::string_view s, Color) override { texts.emplace_back(s); }
};

using Overlay = PhysicsTest;

TEST_F(Overlay, DrawsCollidersJointsContactsAndStepTime) {
  floor(0);                               // 4 lines
  Rigidbody* b = box("b", {0, 0.5f, 0});  // 4 lines, resting: contact points
  GameObject* ball = world.create_object("ball");
  ball->transform().set_position({5, 5, 0});
  ball->add_component<SphereCollider>();  // 1 circle
  ball->add_component<Rigidbody>()->use_gravity = false;
  ball->add_component<HingeJoint>();  // anchor circle + 1 line
  steps(3);
  RecordingDraw d;
  physics->draw_debug(d);
  // Lines are compared exactly, but circles only from below, as the number of contact points may
  // vary.
  EXPECT_EQ(d.lines, 4 + 4 + 1);
  EXPECT_GE(d.circles, 1 + 1 + 2) << "sphere, joint anchor and the box's contact points";
  ASSERT_EQ(d.texts.size(), 1u);
  EXPECT_NE(d.texts[0].find(" ms"), std::string::npos) << d.texts[0];
  EXPECT_GE(physics->last_step_ms(), 0.0);
  (void)b;
}

}  // namespace
}  // namespace bc::test
