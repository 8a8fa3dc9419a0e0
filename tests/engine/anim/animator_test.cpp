/*
 * Steps an Animator through World frames and compares what it fires, writes and logs with
 * hand-worked values. Most tests write controller or clip JSON under the scratch root, load it
 * with AnimController::load and give it to an Animator, which enters its default state and poses
 * its object at once, before a frame runs. Frames then advance the state's time. The usual step of
 * 0.25 s is exact in binary, so many times can be compared for equality. Checks on the error log
 * cover the whole test up to that point, because the fixture clears it in SetUp.
 */
#include <cmath>

#include "anim_fixture.h"

namespace bc::test {
namespace {

// One row of the event table. At speed 1, frame k covers the clip time from (k - 1) * dt to k *
// dt, which is how the expected frame numbers are worked out.
struct EventCase {
  const char* what;
  float event_time;
  float clip_length;
  bool loop;
  double dt;
  // Steps to run. It should reach past the last expected firing, so that a surplus one would also
  // show up.
  int frame_count;
  std::vector<uint64_t> fired_in;  // frame numbers, one entry per firing
};

class AnimatorEvents : public AnimTest, public ::testing::WithParamInterface<EventCase> {};

// The event calls the log's hit method by name on the animator's own object, so the EventLog sits
// next to the Animator on "countdown".
TEST_P(AnimatorEvents, FireOncePerPassOverTheirTime) {
  const EventCase& c = GetParam();
  GameObject* o = world.create_object("countdown");
  auto* log = o->add_component<EventLog>();
  // std::to_string prints six decimals, which is enough to carry 0.0625 and 0.125 into the JSON
  // unchanged.
  animated(o,
           R"({"length": )" + std::to_string(c.clip_length) + R"(, "events": [{"time": )" +
               std::to_string(c.event_time) + R"(, "method": "hit", "arg": 7}]})",
           c.loop);
  frames(c.frame_count, c.dt);
  // Comparing the full list catches a missed firing, a double firing and one in the wrong frame
  // alike.
  EXPECT_EQ(log->frames(), c.fired_in) << c.what;
  for (const auto& h : log->hits) EXPECT_EQ(h.arg, 7);
}

// Looping rows use absolute time: an event at 0.3 in a 1 s clip falls at 0.3 s and 1.3 s, thus in
// frames 2 and 6. At time 0 it fires on entry, then at the wraps at 1 s and 2 s, frames 4 and 8.
// In the three-pass row one step of 0.3125 s crosses 0.0625, 0.1875 and lands on 0.3125, so three
// firings share frame 1. A clip of length 0 must not count a wrap per frame, even when it loops.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorEvents,
    ::testing::Values(EventCase{"lands on the event time", 0.5f, 1, false, 0.25, 8, {2}},
                      EventCase{"frame steps over the event", 0.3f, 1, false, 0.25, 8, {2}},
                      EventCase{"looping: once per pass", 0.3f, 1, true, 0.25, 8, {2, 6}},
                      EventCase{"at time 0: on entry and at every wrap", 0.0f, 1, true, 0.25, 8, {1, 4, 8}},
                      EventCase{"at the clip's end, looping", 1.0f, 1, true, 0.25, 8, {4, 8}},
                      EventCase{"at the end of a clip that stops", 1.0f, 1, false, 0.25, 8, {4}},
                      EventCase{"one frame over three passes", 0.0625f, 0.125f, true, 0.3125, 1, {1, 1, 1}},
                      EventCase{"pose of length 0: once", 0.0f, 0, true, 0.25, 6, {1}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Curve paths are relative to the animator's object, so "spine1/armLU" walks two levels down from
// the rider. The last curve names a child that does not exist, and the rest must still be applied.
TEST_F(AnimTest, ClipSetsChildTransformsToKeyValues) {
  GameObject* rider = world.create_object("rider");
  GameObject* spine = world.create_object("spine1", &rider->transform());
  GameObject* arm = world.create_object("armLU", &spine->transform());
  auto* a = animated(rider, R"({"curves": [
      {"path": "spine1/armLU", "property": "position.x", "keys": [{"time": 0, "value": 0.1}, {"time": 1, "value": 0.7}]},
      {"path": "spine1/armLU", "property": "position.y", "keys": [{"time": 0, "value": -0.3}]},
      {"path": "spine1/armLU", "property": "rotation.z", "keys": [{"time": 0, "value": 30}, {"time": 1, "value": 75}]},
      {"path": "spine1", "property": "scale", "keys": [{"time": 0, "value": 1.5}, {"time": 1, "value": 0.5}]},
      {"path": "spine1", "property": "position.x", "interpolation": "constant",
       "keys": [{"time": 0, "value": 2}, {"time": 0.6, "value": 3}, {"time": 1, "value": 4}]},
      {"path": "not/here", "property": "position.x", "keys": [{"time": 0, "value": 9}]}]})",
                     false);
  // Posed at once on entry.
  EXPECT_EQ(arm->transform().local_position().x, 0.1f);
  // A curve with one key holds that value at each time checked, here and after the end.
  EXPECT_EQ(arm->transform().local_position().y, -0.3f);
  // The angle is read back from a stored rotation, so it gets a tolerance where plain floats are
  // compared exactly.
  EXPECT_NEAR(arm->transform().local_rotation().z_deg(), 30, 1e-4);
  EXPECT_EQ(spine->transform().local_scale().x, 1.5f);

  // Halfway between the keys: 0.1 + 0.5 * 0.6 = 0.4 for the position and 30 + 0.5 * 45 = 52.5
  // degrees for the rotation.
  frames(2, 0.25);  // t = 0.5
  EXPECT_NEAR(arm->transform().local_position().x, 0.4f, 1e-6);
  EXPECT_NEAR(arm->transform().local_rotation().z_deg(), 52.5, 1e-3);
  EXPECT_EQ(spine->transform().local_position().x, 2.0f);  // constant holds the key before
  // The constant curve has passed its key at 0.6 and holds 3 until the key at 1; a blend would
  // give a value between 3 and 4.
  frames(1, 0.25);                                         // t = 0.75
  EXPECT_EQ(spine->transform().local_position().x, 3.0f);

  // Six frames make 1.5 s, half a second beyond the last keys. The final values are compared
  // exactly because a blend that stopped just short would leave 0.7 slightly off.
  frames(3, 0.25);  // past the end: the last keys exactly
  EXPECT_EQ(arm->transform().local_position().x, 0.7f);
  EXPECT_EQ(arm->transform().local_position().y, -0.3f);
  EXPECT_NEAR(arm->transform().local_rotation().z_deg(), 75, 1e-4);
  // The scale curve has one number per key, which applies to all three axes.
  EXPECT_EQ(spine->transform().local_scale(), Vec3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(spine->transform().local_position().x, 4.0f);
  // Without looping the time stops at the clip's end, so the ratio stays at 1 and does not reach
  // 1.5.
  EXPECT_FLOAT_EQ(a->normalized_time(), 1.0f);
  EXPECT_TRUE(log::errors().empty()) << "a path the figure lacks is skipped quietly";
}

// The colour curve writes through ColorTarget and the renderer curve switches the Tint component
// itself, so a single component shows both. Colour blends between keys, while the two switches
// hold the last key passed.
TEST_F(AnimTest, ActiveColourAndRendererCurvesStep) {
  GameObject* o = world.create_object("panel");
  GameObject* flash = world.create_object("flash", &o->transform());
  auto* tint = flash->add_component<Tint>();
  animated(o, R"({"curves": [
      {"path": "flash", "property": "color", "keys": [{"time": 0, "value": "#FF0000"}, {"time": 1, "value": [0, 0, 1, 0]}]},
      {"path": "flash", "property": "renderer.enabled", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]},
      {"path": "flash", "property": "active", "keys": [{"time": 0, "value": 1}, {"time": 0.9, "value": 0}]}]})",
           false);
  // Six hex digits leave alpha at 1; the array form of the second key gives its own alpha of 0.
  EXPECT_EQ(tint->color, Color(1, 0, 0, 1));
  EXPECT_FALSE(tint->enabled());
  frames(1, 0.25);
  EXPECT_FALSE(tint->enabled()) << "switches never blend";
  // A quarter of the way from red to transparent blue: red and alpha both go from 1 to 0 and stand
  // at 0.75.
  EXPECT_NEAR(tint->color.r, 0.75f, 1e-6);
  EXPECT_NEAR(tint->color.a, 0.75f, 1e-6);
  frames(1, 0.25);
  // The time is exactly 0.5, and a key takes effect in the frame that lands on it.
  EXPECT_TRUE(tint->enabled());
  EXPECT_TRUE(flash->active_self());
  // At 1 s the "active" key at 0.9 has switched the child off. The animator sits on the parent and
  // keeps running, so the child still gets its last colour.
  frames(2, 0.25);
  EXPECT_FALSE(flash->active_self());
  EXPECT_EQ(tint->color, Color(0, 0, 1, 0));
}

TEST_F(AnimTest, ScaledAnimatorStandsStillAtTimeScaleZeroUnscaledGoesOn) {
  // A curve without a path addresses the animator's own object.
  const std::string clip =
      R"({"curves": [{"property": "position.x", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}]})";
  GameObject* scaled = world.create_object("scaled");
  GameObject* unscaled = world.create_object("unscaled");
  animated(scaled, clip, false);
  auto* u = animated(unscaled, clip, false);
  u->update_mode = AnimatorUpdateMode::Unscaled;
  world.set_time_scale(0);
  // The frames still pass 0.25 s each in unscaled time, so the unscaled object covers half of its
  // 1 s path.
  frames(2, 0.25);
  EXPECT_EQ(scaled->transform().local_position().x, 0.0f);
  EXPECT_EQ(unscaled->transform().local_position().x, 0.5f);
}

// Ten frames give 2.5 s of clip time, as the speeds 2 and 0.5 cancel out. The state time is not
// wrapped by the loop: 2.5 s over a 2 s clip reads 1.25, one full pass and a quarter of the next.
TEST_F(AnimTest, SpeedsMultiplyAndNormalizedTimeGrowsOnLoops) {
  GameObject* o = world.create_object("o");
  auto* a = animated(o, R"({"length": 2})", true, 2.0f);
  a->speed = 0.5f;  // state 2 x animator 0.5
  frames(10, 0.25);
  EXPECT_DOUBLE_EQ(a->state_time(), 2.5);
  EXPECT_FLOAT_EQ(a->normalized_time(), 1.25f);
}

// Enabling enters the default state again at time 0; the state that was playing when the animator
// was disabled is not resumed.
TEST_F(AnimTest, DisabledAnimatorDoesNotAdvanceAndRestartsOnEnable) {
  GameObject* o = world.create_object("o");
  auto* log = o->add_component<EventLog>();
  write("anims/c", R"({"default_state": "idle", "states": [
      {"name": "idle", "clip": {"length": 1}},
      {"name": "go", "clip": {"events": [{"time": 0.5, "method": "hit"}]}}]})");
  auto* a = o->add_component<Animator>();
  a->set_controller(AnimController::load("anims/c"));
  EXPECT_EQ(a->current_state(), "idle");
  a->play("go");
  frames(1, 0.25);
  a->set_enabled(false);
  // One more second would carry "go" past its event at 0.5 s if time still ran, so the empty log
  // proves the standstill.
  frames(4, 0.25);
  EXPECT_TRUE(log->hits.empty());
  EXPECT_DOUBLE_EQ(a->state_time(), 0.25);
  a->set_enabled(true);
  EXPECT_EQ(a->current_state(), "idle");
  EXPECT_DOUBLE_EQ(a->state_time(), 0.0);
}

// Naming the running state without a time leaves it alone. With a time, given as a fraction of the
// clip, the state jumps there, and an explicit 0 restarts it.
TEST_F(AnimTest, PlayKeepsARunningStateUnlessGivenATime) {
  GameObject* o = world.create_object("o");
  auto* a = animated(o, R"({"length": 4})", false);
  frames(4, 0.25);
  a->play("s");
  EXPECT_DOUBLE_EQ(a->state_time(), 1.0);
  a->play("s", 0.25f);
  EXPECT_DOUBLE_EQ(a->state_time(), 1.0) << "0.25 of a 4 s clip";
  a->play("s", 0);
  EXPECT_DOUBLE_EQ(a->state_time(), 0.0);
}

// Both mistakes are reported and survived: an unknown name leaves the current state playing, and
// an event that finds no method to call just logs the method's name.
TEST_F(AnimTest, UnknownStateAndEventWithoutReceiverLogErrors) {
  GameObject* o = world.create_object("figure");
  auto* a = animated(o, R"({"events": [{"time": 0.1, "method": "nobody"}]})", false);
  a->play("nv_99_anim_0");
  EXPECT_EQ(a->current_state(), "s");
  EXPECT_TRUE(logged("nv_99_anim_0"));
  frames(1, 0.25);
  EXPECT_TRUE(logged("\"nobody\""));
}

// The first hit calls play() while the animator is still working through the frame's events. The
// events left over from the old state must then be dropped.
TEST_F(AnimTest, EventThatPlaysAnotherStateEndsTheOldStatesEvents) {
  GameObject* o = world.create_object("o");
  auto* log = o->add_component<EventLog>();
  log->play_on_hit = "other";
  write("anims/c", R"({"states": [
      {"name": "first", "clip": {"events": [{"time": 0.1, "method": "hit", "arg": 1}, {"time": 0.2, "method": "hit", "arg": 2}]}},
      {"name": "other", "clip": {"length": 5}}]})");
  auto* a = o->add_component<Animator>();
  a->set_controller(AnimController::load("anims/c"));
  // One step of 0.5 s passes both events, at 0.1 and 0.2, so the second would fire in the same
  // frame if the state change did not stop it.
  frames(1, 0.5);
  ASSERT_EQ(log->hits.size(), 1u);
  EXPECT_EQ(log->hits[0].arg, 1);
  EXPECT_EQ(a->current_state(), "other");
}

// The default state is the second in the list, so a fallback to the first one would be noticed. No
// frame is run: the state is already entered when build_objects returns.
TEST_F(AnimTest, LoadsFromSceneDataWithItsFields) {
  write("anims/rider",
        R"({"default_state": "b", "states": [{"name": "a", "clip": {}}, {"name": "b", "clip": {}, "loop": true}]})");
  auto roots = world.build_objects(nlohmann::json::parse(R"({"objects": [{"name": "rider", "components": [
      {"type": "Animator", "controller": "@anims/rider", "speed": 2, "update_mode": "unscaled"}]}]})"),
                                   "test-scene");
  ASSERT_EQ(roots.size(), 1u);
  auto* a = roots[0]->get_component<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->speed, 2.0f);
  EXPECT_EQ(a->update_mode, AnimatorUpdateMode::Unscaled);
  EXPECT_EQ(a->current_state(), "b");
  EXPECT_TRUE(a->has_state("a"));
}

// A bad clip yields null and an error with the resource path and the position inside the JSON,
// counted from 0. A missing file yields null too, with its path in quotes.
TEST_F(AnimTest, BrokenClipNamesTheFileAndPlace) {
  write("anims/bad", R"({"curves": [{"path": "a", "property": "wobble", "keys": [{"time": 0, "value": 1}]}]})");
  EXPECT_EQ(AnimClip::load("anims/bad"), nullptr);
  EXPECT_TRUE(logged("anims/bad: curves[0].property: expected a property"));
  EXPECT_EQ(AnimClip::load("anims/missing"), nullptr);
  EXPECT_TRUE(logged("\"anims/missing\""));
}

// An animator built from data has its controller read while the rest is built; its load takes
// that value, and a broken controller is still reported once, by its load.
TEST_F(AnimTest, AControllerIsReadAheadOnceItsAnimatorIsReadFromData) {
  // The default state is "b", so "anims/first" is the clip needed at the start and "anims/other"
  // belongs to a state that is not entered here.
  write("anims/good", R"({"default_state": "b", "states": [{"name": "a", "clip": "anims/other"},
      {"name": "b", "clip": "anims/first"}]})");
  write("anims/first", R"({"length": 2})");
  write("anims/other", R"({"length": 3})");
  // The text ends before the list and the outer object are closed, so it fails as JSON.
  write("anims/broken", R"({"states": [{"name": "a", "clip": {}})");
  // The check below uses the difference from this count, so earlier handovers do not matter.
  const auto before = resources::prefetch_counts();
  // Built inactive, so that its load waits until the worker is surely done.
  auto roots = world.build_objects(nlohmann::json::parse(R"({"objects": [{"name": "ok", "active": false,
      "components": [{"type": "Animator", "controller": "@anims/good"}]}]})"),
                                   "test-scene");
  // Waiting before the activation ensures that the load finds finished results and does not depend
  // on thread timing.
  resources::wait_for_prefetches();
  ASSERT_EQ(roots.size(), 1u);
  roots[0]->set_active(true);
  EXPECT_EQ(roots[0]->get_component<Animator>()->current_state(), "b");
  // The two are "anims/good" and "anims/first"; counting "anims/other" as well would give 3.
  EXPECT_EQ(resources::prefetch_counts().handed_over, before.handed_over + 2) << "the controller and its first clip";
  EXPECT_TRUE(log::errors().empty());

  // Reading ahead keeps the failure to itself. The first load reports it, and the second returns
  // null without another message.
  AnimController::read_ahead("anims/broken");
  resources::wait_for_prefetches();
  EXPECT_TRUE(log::errors().empty()) << "the worker is silent";
  EXPECT_EQ(AnimController::load("anims/broken"), nullptr);
  EXPECT_EQ(AnimController::load("anims/broken"), nullptr);
  ASSERT_EQ(log::errors().size(), 1u);
  EXPECT_NE(log::errors()[0].find("anims/broken"), std::string::npos);
}

// Loading succeeds even though two of the four clips are missing; those states stay in the
// controller with a null clip. A leading @ in a clip path is accepted and names the same file.
TEST_F(AnimTest, AControllerReportsEachClipWithNoFileBehindIt) {
  write("anims/here", R"({"length": 1})");
  // A directory at the clip's path must not pass for a file.
  std::filesystem::create_directories(root_ / "anims/folder");
  write("anims/c", R"({"states": [
      {"name": "a", "clip": "anims/here"}, {"name": "b", "clip": "anims/gone"},
      {"name": "c", "clip": "@anims/here"}, {"name": "d", "clip": "anims/folder"}]})");
  auto c = AnimController::load("anims/c");
  ASSERT_NE(c, nullptr);
  // The whole list is compared, so the messages must also come in the order of the states.
  EXPECT_EQ(log::errors(),
            (std::vector<std::string>{"anim: no animation clip at \"anims/gone\" under any resource root",
                                      "anim: no animation clip at \"anims/folder\" under any resource root"}));
  EXPECT_NE(c->find("a")->clip(), nullptr);
  EXPECT_NE(c->find("c")->clip(), nullptr);
  EXPECT_EQ(c->find("b")->clip(), nullptr);
  EXPECT_EQ(log::errors().size(), 2u) << "a missing clip is reported once, by its controller";
}

// A controller names many clips and a run plays few: each clip file is read when its state is
// first entered, and only then. The files change on disk between steps to show when each was read.
TEST_F(AnimTest, ClipIsReadWhenItsStateIsFirstPlayedAndOnlyThen) {
  write("anims/idle", R"({"length": 1})");
  write("anims/jump", R"({"length": 1})");
  write("anims/c", R"({"default_state": "idle", "states": [
      {"name": "idle", "clip": "anims/idle", "loop": true},
      {"name": "jump", "clip": "anims/jump", "loop": true}]})");
  GameObject* o = world.create_object("o");
  auto* a = o->add_component<Animator>();
  a->set_controller(AnimController::load("anims/c"));
  // Rewritten after the controller has loaded but before the state is entered. One second of play
  // gives 1/4 with this file; the earlier 1 s clip would have given 1.
  write("anims/jump", R"({"length": 4})");
  a->play("jump");
  frames(4, 0.25);
  EXPECT_FLOAT_EQ(a->normalized_time(), 0.25f) << "read at the first play, not when the controller loaded";
  write("anims/jump", R"({"length": 8})");
  // The detour through "idle" is needed because playing the running state again would not restart
  // it. Back in "jump", one second reads 1/4 from the kept clip and would read 1/8 from the new
  // file.
  a->play("idle");
  a->play("jump");
  frames(4, 0.25);
  EXPECT_FLOAT_EQ(a->normalized_time(), 0.25f) << "kept from the first play, not read again";
  EXPECT_TRUE(log::errors().empty());
}

}  // namespace
}  // namespace bc::test
