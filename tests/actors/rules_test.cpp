// The pure decisions: contact classes, per-map tuning, roll-over, flips, the bone fade, part ids
// and the contact tables.
#include <gtest/gtest.h>

#include "actors/actor_rules.h"

namespace {

using namespace actor_rules;

// The speed alone picks the class here: below 10 is light, from 10 up to but not including 16 is
// hit, and from 16 on is brk. Both bounds belong to the upper class, which the pairs 9.99/10 and
// 15.99/16 pin down.
TEST(Rules, ContactClassesAtTheirThresholds) {
  struct Case {
    float speed;
    ContactClass expected;
  } cases[] = {{0, ContactClass::light},    {9.99f, ContactClass::light}, {10, ContactClass::hit},
               {15.99f, ContactClass::hit}, {16, ContactClass::brk},      {40, ContactClass::brk}};
  for (const Case& c : cases) EXPECT_EQ(contact_class(c.speed), c.expected) << c.speed;
  // With bounds of 12 and 20 passed in, 12 is again inclusive, and 19.9 stays a hit although the
  // default bounds would make it brk.
  EXPECT_EQ(contact_class(12, 12, 20), ContactClass::hit) << "a template may move the thresholds";
  EXPECT_EQ(contact_class(19.9f, 12, 20), ContactClass::hit);
}

// Maps in the first group force boolcheckDH to true even though false is passed in, and get
// forceFly 1. The second group gets forceFly 8 and hands the passed flag back unchanged, so it is
// tried with both false and true.
TEST(Rules, MapTuning) {
  for (int map : {6, 8, 9, 10, 12, 13}) {
    EXPECT_EQ(map_tuning(map, false).forceFly, 1) << map;
    EXPECT_TRUE(map_tuning(map, false).boolcheckDH) << map;
  }
  for (int map : {0, 1, 5, 7, 11, 14, 16}) {
    EXPECT_EQ(map_tuning(map, false).forceFly, 8) << map;
    EXPECT_FALSE(map_tuning(map, false).boolcheckDH) << map;
    EXPECT_TRUE(map_tuning(map, true).boolcheckDH) << "the template's value stays on map " << map;
  }
}

// The angle is in degrees and both ends count as rolled over. A vehicle at 359 is only one degree
// from upright, so the upper bound matters as much as the lower one.
TEST(Rules, RollOverBetween135And290Inclusive) {
  struct Case {
    float z;
    bool over;
  } cases[] = {{0, false}, {134.99f, false}, {135, true}, {200, true}, {290, true}, {290.01f, false}, {359, false}};
  for (const Case& c : cases) EXPECT_EQ(rolled_over(c.z), c.over) << c.z;
}

// The gain per step is the second argument times the third, divided by the fourth: 1 * 0.02 / 8 =
// 0.0025. The limit is tested before adding, so 2 still becomes 2.02 and only then does the value
// stand still. The result can therefore end one step above 2.
TEST(Rules, DriveGrowsUntilItFirstExceedsTwo) {
  EXPECT_FLOAT_EQ(drive_grow(0, 1, 0.02f, 8), 0.0025f);
  EXPECT_FLOAT_EQ(drive_grow(0, 1, 0.02f, 1), 0.02f);
  EXPECT_FLOAT_EQ(drive_grow(2, 1, 0.02f, 1), 2.02f) << "2 itself still grows";
  EXPECT_FLOAT_EQ(drive_grow(2.02f, 1, 0.02f, 1), 2.02f);
  EXPECT_FLOAT_EQ(drive_grow(0, 0, 0.02f, 8), 0) << "no drive before launch";
}

TEST(Rules, ObstacleArmsFrom16) {
  EXPECT_FALSE(obstacle_hard(15.99f));
  EXPECT_TRUE(obstacle_hard(16));
}

// Ids run from 1 to 14 in the order of this list, and 0 means the name is no body part. The match
// is exact: case, a trailing space or a missing digit all give 0.
TEST(Rules, PartIdsFromExactNames) {
  const char* names[] = {"spine1", "armLU", "armRU", "armLL", "armRL", "head",   "legLU",
                         "legRU",  "legLL", "legRL", "footL", "footR", "spine2", "spine3"};
  // The array counts from 0 and the ids from 1, hence i + 1: "spine1" at index 0 is part 1.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(part_id(names[i]), i + 1) << names[i];
  for (const char* other : {"Head", "HEAD", "spine", "spine4", "head ", "", "footl"})
    EXPECT_EQ(part_id(other), 0) << other;
}

// The first argument is the rotation gathered so far and the second is this step's change. 350 + 5
// = 355 is carried on, while 355 + 10 = 365 passes 360, reports a flip and restarts at 0, not at
// 5. Negative turns mirror this.
TEST(Rules, FlipsCountPast360InEitherDirectionAndRestartFromZero) {
  FlipStep f = flip_step(350, 5);
  EXPECT_FALSE(f.flipped);
  EXPECT_FLOAT_EQ(f.rotation, 355);
  f = flip_step(355, 10);
  EXPECT_TRUE(f.flipped);
  EXPECT_FLOAT_EQ(f.rotation, 0) << "not the excess";
  f = flip_step(-355, -10);
  EXPECT_TRUE(f.flipped);
  EXPECT_FLOAT_EQ(f.rotation, 0);
  EXPECT_FALSE(flip_step(360, 0).flipped) << "exactly 360 is not past it";
  // Turning back reduces the sum: -100 + 90 = -10, far from a flip in either direction.
  EXPECT_FALSE(flip_step(-100, 90).flipped);
}

// Each step's value is fed into the next until the step reports done. From 255, 51 frames means an
// average drop of 5 a frame, so a changed step size or end condition shows up as a different
// count.
TEST(Rules, BoneFadeTakes51Frames) {
  float abc = 255;
  int frames = 0;
  FadeStep f;
  do {
    f = fade_step(abc);
    abc = f.abc;
    ++frames;
  } while (!f.done);
  EXPECT_EQ(frames, 51);
}

TEST(Rules, RiderContactTable) {
  // The first three fields are the inputs of rider_reaction and the rest is the reaction expected.
  // The same block and class can appear twice, once with home false and once with home true,
  // because the home scene has its own outcomes.
  struct Case {
    Block block;
    ContactClass cls;
    bool home;
    Cooldown cooldown;
    // Vectors compare element by element, so order counts: a scenery break must yield 3 and then 0
    // in all, not the reverse.
    std::vector<int> dame, all;
    int effect;
    bool springs, car, fling;
  } cases[] = {
      {Block::vehicle, ContactClass::hit, false, Cooldown::off_color_kept, {0}, {0}, 5, false, false, false},
      {Block::vehicle, ContactClass::brk, false, Cooldown::off_color_kept, {1}, {3}, 5, false, true, false},
      {Block::vehicle, ContactClass::light, false, Cooldown::off_colorx, {}, {}, -1, false, false, false},
      {Block::vehicle_jointed, ContactClass::hit, false, Cooldown::forever, {}, {}, -1, false, false, false},
      {Block::vehicle_jointed, ContactClass::brk, false, Cooldown::forever, {}, {}, -1, false, false, false},
      {Block::scenery, ContactClass::hit, false, Cooldown::off_color_kept, {0}, {0}, 5, true, true, false},
      {Block::scenery, ContactClass::brk, false, Cooldown::off_color_kept, {1}, {3, 0}, 5, true, true, false},
      {Block::scenery, ContactClass::light, false, Cooldown::off_colorx, {3}, {0}, 3, true, true, false},
      {Block::item, ContactClass::light, false, Cooldown::off_color_kept, {5}, {0}, 5, false, true, false},
      {Block::bystander, ContactClass::light, false, Cooldown::off_color_kept, {}, {}, 5, false, true, true},
      {Block::other, ContactClass::brk, false, Cooldown::forever, {}, {}, -1, false, false, false},
      {Block::vehicle, ContactClass::hit, true, Cooldown::off_color, {}, {}, 1, false, false, false},
      {Block::vehicle, ContactClass::brk, true, Cooldown::off_colorx, {}, {}, 0, false, false, false},
      {Block::scenery, ContactClass::brk, true, Cooldown::off_color, {}, {}, 0, false, false, false},
      {Block::scenery, ContactClass::light, true, Cooldown::forever, {}, {}, -1, false, false, false},
      {Block::item, ContactClass::hit, true, Cooldown::forever, {}, {}, -1, false, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    RiderReaction r = rider_reaction(c.block, c.cls, c.home);
    // The rows carry no names, so the trace gives the zero-based row number. It covers every check
    // in this pass of the loop.
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(r.cooldown, c.cooldown);
    EXPECT_EQ(r.dame, c.dame);
    EXPECT_EQ(r.all, c.all);
    EXPECT_EQ(r.effect, c.effect);
    EXPECT_EQ(r.release_springs, c.springs);
    EXPECT_EQ(r.car_joints, c.car);
    EXPECT_EQ(r.fling, c.fling);
  }
  // Sounds: hard hits, bone breaks and the light scenery knock.
  EXPECT_EQ(rider_reaction(Block::scenery, ContactClass::light, false).sound->effect, EffectName::Vacham);
  // The sound is optional and is dereferenced here, so these rows must have one; the home row
  // further down checks that it is absent.
  EXPECT_EQ(rider_reaction(Block::scenery, ContactClass::hit, false).sound->clips, 6);
  EXPECT_EQ(rider_reaction(Block::vehicle, ContactClass::brk, false).sound->effect, EffectName::XuongGay);
  EXPECT_FALSE(rider_reaction(Block::vehicle, ContactClass::brk, true).sound) << "the home scene is silent";
  EXPECT_EQ(rider_reaction(Block::vehicle, ContactClass::brk, true).bone, Bone::activate_only);
}

// Bystanders react by other rules than riders. A light vehicle contact already releases and flings
// them, while a rider gets neither damage nor a fling from it.
TEST(Rules, BystanderContactTable) {
  EnemyReaction light = enemy_reaction(Block::vehicle, ContactClass::light, false);
  EXPECT_TRUE(light.release);
  EXPECT_TRUE(light.fling);
  EXPECT_EQ(light.cooldown, Cooldown::off_colorx);
  EXPECT_FALSE(light.car_joints);
  // For a rider, the vehicle_jointed block leaves car_joints false; here the same block sets it.
  EnemyReaction jointed = enemy_reaction(Block::vehicle_jointed, ContactClass::hit, false);
  EXPECT_TRUE(jointed.car_joints) << "a bystander does not care about the vehicle's joints";
  EXPECT_EQ(jointed.cooldown, Cooldown::forever);
  EnemyReaction rider = enemy_reaction(Block::rider, ContactClass::brk, false);
  EXPECT_EQ(rider.bone, Bone::show);
  EXPECT_FALSE(rider.car_joints);
  EnemyReaction item = enemy_reaction(Block::item, ContactClass::hit, false);
  EXPECT_TRUE(item.fling);
  EXPECT_FALSE(item.release) << "an item does not hand the figure to physics";
  EnemyReaction scenery = enemy_reaction(Block::scenery, ContactClass::brk, false);
  EXPECT_FALSE(scenery.fling);
  EXPECT_EQ(scenery.cooldown, Cooldown::forever);
  EXPECT_FALSE(enemy_reaction(Block::vehicle, ContactClass::brk, true).fling) << "nothing happens at home";
  // These are the tag names block_of compares against. "StickMan" counts as a rider here because
  // this set names it, and the second argument turns a "boxxe" contact from vehicle into
  // vehicle_jointed.
  Tags bystander{"boxbg", "boxxe", "item2", "StickMan"};
  EXPECT_EQ(block_of("StickMan", false, bystander, false), Block::rider);
  EXPECT_EQ(block_of("boxxe", true, bystander, false), Block::vehicle_jointed);
  // With default Tags and the last argument true, "StickEnemy" is a bystander, yet the flag alone
  // is not enough: "Untagged" still falls through to other.
  EXPECT_EQ(block_of("StickEnemy", false, Tags{}, true), Block::bystander);
  EXPECT_EQ(block_of("Untagged", false, Tags{}, true), Block::other);
}

}  // namespace
