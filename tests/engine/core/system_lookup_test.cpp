// World::system keeps its last answer per type: the answer must follow systems added after a
// lookup and must never come from another world, alive or freed (a new world may take a freed
// one's place in memory).
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/system.h"
#include "engine/core/world.h"

namespace bc {
namespace {

struct Clock : EngineSystem {};
struct Meter : EngineSystem {};

TEST(SystemLookup, FollowsAddedSystemsAndStaysWithItsWorld) {
  World first;
  EXPECT_EQ(first.system<Clock>(), nullptr);
  Clock* clock = first.add_system(std::make_unique<Clock>());
  EXPECT_EQ(first.system<Clock>(), clock) << "added after a lookup found none";
  EXPECT_EQ(first.system<Meter>(), nullptr);
  {
    World second;
    EXPECT_EQ(second.system<Clock>(), nullptr) << "the first world's clock";
    Clock* own = second.add_system(std::make_unique<Clock>());
    EXPECT_EQ(second.system<Clock>(), own);
    EXPECT_EQ(first.system<Clock>(), clock);
    Clock* replaced = first.add_system(std::make_unique<Clock>());
    EXPECT_EQ(first.system<Clock>(), replaced) << "a newer system of the same type";
    clock = replaced;
  }
  for (int i = 0; i < 4; ++i) {  // freed worlds' places taken again
    std::optional<World> fresh;
    fresh.emplace();
    EXPECT_EQ(fresh->system<Clock>(), nullptr) << "round " << i;
    EXPECT_EQ(fresh->system<Meter>(), nullptr) << "the meter of the world freed here, round " << i;
    Meter* meter = fresh->add_system(std::make_unique<Meter>());
    EXPECT_EQ(fresh->system<Meter>(), meter);
    fresh.reset();
  }
  EXPECT_EQ(first.system<Clock>(), clock);
}

}  // namespace
}  // namespace bc

namespace bc {
namespace {

// Systems that take some hooks and leave the others empty: the frame loop stops calling an
// empty one, and must go on calling every hook a system took, whichever it is.
struct Counts {
  int frame_begin = 0, physics_step = 0, pointer_events = 0, frame_update = 0, render = 0, freed = 0;
};
struct EarlyAndLate : EngineSystem {
  Counts* counts = nullptr;
  void frame_begin() override { ++counts->frame_begin; }
  void render() override { ++counts->render; }
};
struct Middle : EngineSystem {
  Counts* counts = nullptr;
  void physics_step(float) override { ++counts->physics_step; }
  void pointer_events() override { ++counts->pointer_events; }
  void frame_update(float) override { ++counts->frame_update; }
  void object_freed(GameObject&) override { ++counts->freed; }
};

TEST(SystemHooks, TakenHooksRunEveryFrameBesideEmptyOnes) {
  World world;
  Counts early, middle;
  world.add_system(std::make_unique<EarlyAndLate>())->counts = &early;
  world.add_system(std::make_unique<Middle>())->counts = &middle;
  for (int i = 0; i < 5; ++i) {
    world.destroy(world.create_object("gone"));
    world.step_frame(0.02);
  }
  EXPECT_EQ(early.frame_begin, 5);
  EXPECT_EQ(early.render, 5);
  EXPECT_EQ(middle.physics_step, 5);
  EXPECT_EQ(middle.pointer_events, 5);
  EXPECT_EQ(middle.frame_update, 5);
  EXPECT_EQ(middle.freed, 5);
}

}  // namespace
}  // namespace bc
