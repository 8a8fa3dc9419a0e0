/*
 * Checks how pooled objects are taken, returned and handed out again. The fixture builds a scene
 * whose PoolsControll lists only the spark template, so the coin template shows what happens to an
 * unlisted one. Tests go through the static calls GetObjectPool and Repool, with
 * PoolsControll::instance as the shared registry. Destruction is checked only after a world step.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "pools/PoolsControll.h"
#include "pools/register.h"

namespace {

struct PooledProbe : CanPoolObject {};

class Pools : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, but the type registry outlives them, so a static local limits
    // registration to the first run.
    static bool once = [] {
      register_pools_types();
      bc::types().add<PooledProbe>("PooledProbe").field("poolType", &PooledProbe::poolType);
      return true;
    }();
    (void)once;
    bc::log::set_echo(false);
    bc::log::clear_errors();
    // The roots come before build_objects because the scene names a template that is looked up
    // beneath them.
    bc::resources::set_roots({std::string(BONECRASH_TEST_FIXTURES) + "/run"});
    nlohmann::json scene = {
        {"objects",
         {{{"name", "Pools"}, {"components", {{{"type", "PoolsControll"}, {"poolPrefs", {"@templates/spark"}}}}}}}}};
    world.build_objects(scene, "pools-test");
  }
  void TearDown() override { bc::log::set_echo(true); }
  bc::World world;
  bc::TemplateRef spark{"templates/spark"}, coin{"templates/coin"};
};

TEST_F(Pools, TakeReturnTakeReusesTheSameObject) {
  ASSERT_TRUE(PoolsControll::instance);
  bc::GameObject* a = PoolsControll::GetObjectPool(spark);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->active_self());
  EXPECT_EQ(a->transform().parent()->game_object().name, "Pool_spark");
  PoolsControll::Repool(a);
  EXPECT_FALSE(a->active_self());
  EXPECT_EQ(PoolsControll::GetObjectPool(spark), a);
  EXPECT_TRUE(a->active_self());
}

// A second return must not queue the object again; two later takes would then give the same object
// to two users.
TEST_F(Pools, DoubleReturnKeepsOneIdleEntryAndIsNotDestroyed) {
  bc::GameObject* a = PoolsControll::GetObjectPool(spark);
  PoolsControll::Repool(a);
  PoolsControll::Repool(a);  // e.g. returned by itself, then reported off screen
  world.step_frame(1.0 / 60);
  ASSERT_TRUE(bc::Ref<bc::GameObject>(a));
  Pool* pool = PoolsControll::instance->GetPools(a);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->lstPoolInActive.size(), 1u);
  EXPECT_EQ(PoolsControll::GetObjectPool(spark), a);
  EXPECT_NE(PoolsControll::GetObjectPool(spark), a) << "handed out once";
}

// Returned as a, b, c and taken as a, b, c. A last-in, first-out pool would give c first.
TEST_F(Pools, IdleObjectsAreHandedOutOldestFirst) {
  bc::GameObject* a = PoolsControll::GetObjectPool(spark);
  bc::GameObject* b = PoolsControll::GetObjectPool(spark);
  bc::GameObject* c = PoolsControll::GetObjectPool(spark);
  PoolsControll::Repool(a);
  PoolsControll::Repool(b);
  PoolsControll::Repool(c);
  EXPECT_EQ(PoolsControll::GetObjectPool(spark), a);
  EXPECT_EQ(PoolsControll::GetObjectPool(spark), b);
  EXPECT_EQ(PoolsControll::GetObjectPool(spark), c);
}

TEST_F(Pools, UnlistedTemplateGetsItsPoolOnFirstUse) {
  bc::GameObject* c = PoolsControll::GetObjectPool(coin);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->transform().parent()->game_object().name, "Pool_coin");
  // One pool is spark's from the scene, the other was made by this take of coin.
  EXPECT_EQ(PoolsControll::instance->poolDiction.size(), 2u);
}

TEST_F(Pools, ReturningAnObjectMadeOutsideThePoolsDestroysIt) {
  // The Ref turns false when its object is destroyed, so it can be tested afterwards where a plain
  // pointer would dangle.
  bc::Ref<bc::GameObject> loose(world.instantiate(spark));
  PoolsControll::Repool(loose.get());
  world.step_frame(1.0 / 60);
  EXPECT_FALSE(loose);
}

TEST_F(Pools, WithoutARegistryAnUnpooledCopyAtTheOrigin) {
  world.destroy(world.find("Pools"));
  world.step_frame(1.0 / 60);
  // Confirms that the registry is really gone; otherwise the take below would come from a pool and
  // prove nothing.
  ASSERT_FALSE(PoolsControll::instance);
  bc::GameObject* o = PoolsControll::GetObjectPool(spark);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->transform().parent(), nullptr);
  EXPECT_EQ(o->transform().position(), (bc::Vec3{0, 0, 0}));
}

TEST_F(Pools, HiddenPolicyReturnsOnLeavingTheScreenScriptsDoesNot) {
  bc::GameObject* s = PoolsControll::GetObjectPool(spark);
  bc::GameObject* c = PoolsControll::GetObjectPool(coin);
  // The event is raised by hand, so no camera is needed. The spark goes inactive, while the coin
  // ignores the event and stays in use.
  s->get_component<PooledProbe>()->on_became_invisible();
  c->get_component<PooledProbe>()->on_became_invisible();
  EXPECT_FALSE(s->active_self());
  EXPECT_TRUE(c->active_self());
}

}  // namespace
