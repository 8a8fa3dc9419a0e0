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
