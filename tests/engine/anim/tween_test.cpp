/*
 * Starts tweens through the free functions in tween and steps the World to see values, callbacks
 * and handles change. The functions return a Tween handle for chaining options, while the
 * TweenSystem that the fixture adds to the World does the advancing in step_frame. A handle may
 * outlive its tween, so the tests keep handles and ask running() after the end, a cancel or the
 * target's destruction.
 */
#include "anim_fixture.h"

namespace bc::test {
namespace {

class TweenTest : public AnimTest {
 protected:
  // The system must already be in the World; AnimTest::SetUp adds it before a test body runs.
  TweenSystem& tweens() { return *world.system<TweenSystem>(); }
};

TEST_F(TweenTest, LandsExactlyOnItsEndValueOnItsLastFrame) {
  // 0.1 s frames do not add up to 1 s exactly: the last frame must still land on the value.
  for (Ease e : {Ease::Linear, Ease::OutBack, Ease::InOutCubic, Ease::OutElastic, Ease::OutBounce}) {
    SCOPED_TRACE(static_cast<int>(e));
    GameObject* o = world.create_object("coin");
    o->transform().set_local_position({0.1f, 0.2f, 0});
    const Vec3 to{0.3f, -0.7f, 0.05f};
    int completed = 0;
    Tween t = tween::move_local(o, to, 1.0f).ease(e).on_complete([&] { ++completed; });
    int n = 0;
    // The cap of 20 frames keeps a tween that never ends from hanging the test.
    while (t.running() && n < 20) {
      Vec3 before = o->transform().local_position();
      EXPECT_FALSE(before.x == to.x && before.y == to.y && before.z == to.z) << "landed early, frame " << n;
      frames(1, 0.1);
      ++n;
    }
    // Ten steps of 0.1 may add up to slightly less than 1, in which case an eleventh frame
    // finishes the tween.
    EXPECT_GE(n, 10);
    EXPECT_LE(n, 11);
    Vec3 p = o->transform().local_position();
    EXPECT_EQ(p.x, to.x);
    EXPECT_EQ(p.y, to.y);
    EXPECT_EQ(p.z, to.z);
    EXPECT_EQ(completed, 1);
    // Further frames must not call on_complete a second time.
    frames(3, 0.1);
    EXPECT_EQ(completed, 1);
  }
}

// Four tweens of different kinds share one object. The parent at x = 10 separates world from local
// space: the world move runs from 10 to 12, passes 11 at half time and ends at local x = 2.
TEST_F(TweenTest, WorldMoveScaleRotationAndColourLand) {
  GameObject* parent = world.create_object("panel");
  parent->transform().set_position({10, 0, 0});
  GameObject* o = world.create_object("icon", &parent->transform());
  auto* tint = o->add_component<Tint>();
  tween::move(o, {12, 3, 0}, 0.5f);
  tween::scale(o, {2, 2, 1}, 0.5f);
  tween::rotate_z(o, 90, 0.5f);
  tween::color(o, Color(0.2f, 0.4f, 0.6f, 0.8f), 0.5f);
  frames(1, 0.25);
  EXPECT_NEAR(o->transform().position().x, 11, 1e-5);
  EXPECT_NEAR(o->transform().local_rotation().z_deg(), 45, 1e-3);
  frames(1, 0.25);
  EXPECT_EQ(o->transform().position(), Vec3(12, 3, 0));
  EXPECT_EQ(o->transform().local_position(), Vec3(2, 3, 0));
  EXPECT_EQ(o->transform().local_scale(), Vec3(2, 2, 1));
  EXPECT_NEAR(o->transform().local_rotation().z_deg(), 90, 1e-4);
  EXPECT_EQ(tint->color, Color(0.2f, 0.4f, 0.6f, 0.8f));
  // Finished tweens leave the system and do not linger as idle entries.
  EXPECT_EQ(tweens().active_count(), 0u);
}

// Two frames use up the delay exactly. The third covers a quarter of the 2 units from -1 to 1 and
// gives -0.5; a start value taken at creation would give 0.25.
TEST_F(TweenTest, DelayHoldsAndTheStartIsReadWhenItEnds) {
  GameObject* o = world.create_object("o");
  tween::move_local(o, {1, 0, 0}, 1.0f).delay(0.5f);
  frames(1, 0.25);
  o->transform().set_local_position({-1, 0, 0});  // moved during the delay
  frames(1, 0.25);
  EXPECT_EQ(o->transform().local_position().x, -1.0f) << "still waiting";
  frames(1, 0.25);
  EXPECT_FLOAT_EQ(o->transform().local_position().x, -0.5f) << "a quarter of the way from -1";
}

struct LoopCase {
  const char* what;
  TweenLoop loop;
  // Counts single passes, so there and back is 2; -1 means without end.
  int cycles;
  std::vector<float> values;  // one per frame of 0.25 s, for a 0 -> 1 tween of 1 s
  // -1 when the tween must still be running after the last listed frame.
  int completes_after;        // frames
};

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, FollowTheirCycles) {
  const LoopCase& c = GetParam();
  std::vector<float> seen;
  int completed_at = -1;
  // A value tween needs no object; its callback is the sole output, one call per frame.
  Tween t = tween::value(nullptr, 0, 1, 1.0f, [&](float v) { seen.push_back(v); });
  if (c.loop == TweenLoop::PingPong) t.ping_pong(c.cycles);
  if (c.loop == TweenLoop::Repeat) t.repeat(c.cycles);
  for (int i = 1; i <= static_cast<int>(c.values.size()); ++i) {
    frames(1, 0.25);
    // Keeps the first frame in which the handle has stopped running.
    if (!t.running() && completed_at < 0) completed_at = i;
  }
  EXPECT_EQ(seen, c.values) << c.what;
  EXPECT_EQ(completed_at, c.completes_after) << c.what;
}

// Where a repeat wraps, the frame shows the start of the next pass: at 1 s the value is 0, not 1.
// The last pass has no successor and ends on 1. The endless ping-pong lists nine frames, one more
// than a round trip, to show that it sets off again.
INSTANTIATE_TEST_SUITE_P(
    Table, TweenLoops,
    ::testing::Values(
        LoopCase{"once", TweenLoop::None, 1, {0.25f, 0.5f, 0.75f, 1}, 4},
        LoopCase{"ping-pong there and back", TweenLoop::PingPong, 2, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0}, 8},
        LoopCase{"repeat twice", TweenLoop::Repeat, 2, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}, 8},
        LoopCase{
            "ping-pong forever", TweenLoop::PingPong, -1, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f}, -1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensNotUnscaledOnes) {
  GameObject* a = world.create_object("scaled");
  GameObject* b = world.create_object("unscaled");
  tween::move_local(a, {1, 0, 0}, 1.0f);
  bool b_done = false;
  tween::move_local(b, {1, 0, 0}, 1.0f).ignore_time_scale().on_complete([&] { b_done = true; });
  world.set_time_scale(0);
  frames(4, 0.25);
  EXPECT_EQ(a->transform().local_position().x, 0.0f);
  EXPECT_EQ(b->transform().local_position().x, 1.0f);
  EXPECT_TRUE(b_done);
  // At half speed two frames count as 0.25 s. The frozen tween resumes from its start, with no
  // catching up for the second spent at scale 0.
  world.set_time_scale(0.5f);
  frames(2, 0.25);
  EXPECT_FLOAT_EQ(a->transform().local_position().x, 0.25f);
}

// When its target is freed, the tween ends without calling on_complete.
TEST_F(TweenTest, FreedTargetEndsTheTweenQuietly) {
  GameObject* o = world.create_object("coin");
  int updates = 0, completes = 0;
  Tween t =
      tween::move_local(o, {5, 0, 0}, 1.0f).on_update([&](float) { ++updates; }).on_complete([&] { ++completes; });
  frames(1, 0.25);
  world.destroy(o);
  frames(1, 0.25);  // freed at the end of this frame
  // Taken after the frame that frees the object, since the tween may still have been updated
  // during that frame.
  int seen = updates;
  frames(4, 0.25);
  EXPECT_EQ(updates, seen);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.running());
  EXPECT_EQ(tweens().active_count(), 0u);
  t.ease(Ease::OutBack).delay(1).cancel();  // a handle to an ended tween is harmless
}

// The id ends one tween and the object ends those left on it, while the tween on the other object
// runs on. Cancelling leaves the position at 0.25 and does not call on_complete, so the single
// completion comes from c.
TEST_F(TweenTest, CancelByIdAndByTarget) {
  GameObject* o = world.create_object("o");
  GameObject* other = world.create_object("other");
  int completes = 0;
  Tween a = tween::move_local(o, {1, 0, 0}, 1.0f).on_complete([&] { ++completes; });
  Tween b = tween::scale(o, {2, 2, 2}, 1.0f).on_complete([&] { ++completes; });
  Tween c = tween::move_local(other, {1, 0, 0}, 1.0f).on_complete([&] { ++completes; });
  frames(1, 0.25);
  tween::cancel(a.id());
  EXPECT_FALSE(a.running());
  EXPECT_TRUE(tween::is_tweening(o));
  tween::cancel(o);
  EXPECT_FALSE(b.running());
  EXPECT_FALSE(tween::is_tweening(o));
  frames(4, 0.25);
  EXPECT_EQ(o->transform().local_position().x, 0.25f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(c.running());
}

// The speed replaces the given 100 s: 5 units at 10 per second take 0.5 s, so one frame covers
// half the way, x = 1.5.
TEST_F(TweenTest, SpeedSetsTheDurationFromTheDistance) {
  GameObject* o = world.create_object("flyer");
  o->transform().set_position({0, 0, 0});
  Tween t = tween::move(o, {3, 4, 0}, 100.0f).speed(10);  // 5 units at 10 per second
  frames(1, 0.25);
  EXPECT_FLOAT_EQ(o->transform().position().x, 1.5f);
  frames(1, 0.25);
  EXPECT_FALSE(t.running());
  EXPECT_EQ(o->transform().position(), Vec3(3, 4, 0));
}

// The callback adds a tween while the system is updating. The new one waits for the next frame;
// had it advanced at once, its 0.25 s would be over and y would already be 1.
TEST_F(TweenTest, CompletionCanStartTheNextTween) {
  GameObject* o = world.create_object("o");
  tween::move_local(o, {1, 0, 0}, 0.25f).on_complete([o] { tween::move_local(o, {1, 1, 0}, 0.25f); });
  frames(1, 0.25);
  EXPECT_EQ(o->transform().local_position(), Vec3(1, 0, 0));
  EXPECT_EQ(tweens().active_count(), 1u);
  frames(1, 0.25);
  EXPECT_EQ(o->transform().local_position(), Vec3(1, 1, 0));
}

// The object has no component that takes a colour, so the call logs its name and returns a handle
// that is not running.
TEST_F(TweenTest, ColourTweenWithoutAColourTargetIsRefused) {
  GameObject* o = world.create_object("bare");
  Tween t = tween::alpha(o, 0, 1);
  EXPECT_FALSE(t.running());
  EXPECT_TRUE(logged("\"bare\""));
}

}  // namespace
}  // namespace bc::test
