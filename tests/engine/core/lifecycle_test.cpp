/*
 * Plays objects and components through a world and compares the callbacks they leave in a shared
 * journal with an exact expected list. Tests change active or enabled state, then let time pass
 * with frames(n); creation and enabling answer at once, while start, updates and destruction wait
 * for a frame. Three small components keep themselves in static references, which outlast a scene,
 * to show what a load does to such slots. The last tests watch references while the table behind
 * them is reused and grows.
 */
#include "core_fixture.h"

namespace bc::test {
namespace {

using Lifecycle = CoreTest;

TEST_F(Lifecycle, CreationAndEnableRunAtAddStartBeforeFirstFrame) {
  GameObject* o = world.create_object("a");
  auto* r = o->add_component<Recorder>();
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:awake", "r:enable"}));
  frames(1);
  // A 1/60 s frame holds no physics step: start, then the first frame callback.
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:awake", "r:enable", "r:start", "r:update"}));
  (void)r;
}

TEST_F(Lifecycle, InactiveObjectGetsCreationOnFirstActivation) {
  GameObject* o = world.create_object("a");
  o->set_active(false);
  o->add_component<Recorder>();
  frames(2);
  EXPECT_TRUE(journal().empty());
  o->set_active(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:awake", "r:enable"}));
  o->set_active(false);
  o->set_active(true);
  frames(1);
  // The one r:fixed follows from the clock, which ran on while the object was inactive: two frames
  // reach 0.033 s and hold the step at 0.02 s, the third reaches 0.05 s and holds the one at 0.04
  // s.
  EXPECT_EQ(of("r"), (std::vector<std::string>{"r:awake", "r:enable", "r:disable", "r:enable", "r:start", "r:fixed",
                                               "r:update"}));
}

TEST_F(Lifecycle, DisabledComponentAwakesButWaitsForEnable) {
  GameObject* o = world.create_object("a");
  auto* r = std::make_unique<Recorder>().release();
  r->set_enabled(false);  // before it has an owner: only the flag
  o->add_component(std::unique_ptr<Component>(r));
  frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:awake"}));
  r->set_enabled(true);
  frames(1);
  r->set_enabled(false);
  r->set_enabled(true);
  frames(1);
  std::vector<std::string> without_steps;
  // Physics steps fall into some frames and not others, so they are dropped before the order of
  // the rest is compared. Start shows up once although the component is enabled twice.
  for (const auto& e : journal())
    if (e != "r:fixed") without_steps.push_back(e);
  EXPECT_EQ(without_steps, (std::vector<std::string>{"r:awake", "r:enable", "r:start", "r:update", "r:disable",
                                                     "r:enable", "r:update"}));
}

TEST_F(Lifecycle, DestroyHappensAtEndOfFrameAndRefsEmptyAfter) {
  struct Killer : Component {
    Ref<GameObject> victim;
    bool alive_during_frame = false;
    void update() override {
      if (!victim) return;
      World::current().destroy(victim.get());
      // Destruction waits for the end of the frame, so the reference still reads as live right
      // after the call.
      alive_during_frame = static_cast<bool>(victim);
    }
  };
  GameObject* v = world.create_object("victim");
  v->add_component<Recorder>();
  GameObject* child = world.create_object("child", &v->transform());
  Ref<GameObject> child_ref(child);
  auto* k = world.create_object("k")->add_component<Killer>();
  k->victim = v;
  frames(1);
  EXPECT_TRUE(k->alive_during_frame);
  EXPECT_FALSE(k->victim);
  EXPECT_FALSE(child_ref) << "children go with their parent";
  EXPECT_EQ(of("r").back(), "r:destroy");
  EXPECT_EQ(world.find("victim"), nullptr);
}

TEST_F(Lifecycle, AnObjectDestroyedBeforeItsFirstFrameNeverStarts) {
  GameObject* o = world.create_object("copy");
  auto* r = o->add_component<Recorder>();
  world.destroy(o);  // as a second single-instance copy does in its creation callback
  frames(1);
  // It had been enabled, so a disable comes before the destroy; start would have come with the
  // frame and is missing.
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:awake", "r:enable", "r:disable", "r:destroy"}));
  (void)r;
}

TEST_F(Lifecycle, DestroyCallbackOnlyForObjectsThatWereActive) {
  GameObject* o = world.create_object("a");
  o->set_active(false);
  o->add_component<Recorder>();
  world.destroy(o);
  frames(1);
  // The object was inactive before the component came, so there was no awake for a destroy
  // callback to match.
  EXPECT_TRUE(journal().empty());
}

TEST_F(Lifecycle, FindByNameAndPathSkipsInactive) {
  GameObject* a = world.create_object("a");
  GameObject* b = world.create_object("b", &a->transform());
  world.create_object("c", &b->transform());
  EXPECT_EQ(world.find("b"), b);
  EXPECT_EQ(world.find("a/b/c")->name, "c");
  EXPECT_EQ(world.find("b/c"), nullptr) << "a path starts at a root";
  b->set_active(false);
  EXPECT_EQ(world.find("b"), nullptr);
  // c itself is still switched on; its inactive parent hides it.
  EXPECT_EQ(world.find("c"), nullptr);
}

// The three static-instance policies the game's classes use, across scene loads.
struct FirstWins : Component {
  static inline Ref<FirstWins> instance;
  void awake() override {
    if (instance && instance.get() != this) {
      // The copy lives on until the end of the frame, so the return is what keeps it from taking
      // the slot and surviving loads.
      World::current().destroy(&game_object());
      return;
    }
    instance = this;
    World::current().dont_destroy_on_load(&game_object());
  }
};
struct TakeWhenEmpty : Component {
  static inline Ref<TakeWhenEmpty> instance;
  void awake() override {
    // Relies on the reference reading empty once its object is gone; a plain pointer would stay
    // set and shut out later copies.
    if (!instance) instance = this;
  }
};
struct AlwaysTake : Component {
  static inline Ref<AlwaysTake> instance;
  void awake() override { instance = this; }
};

TEST_F(Lifecycle, StaticInstancePoliciesAcrossSceneLoads) {
  types().add<FirstWins>("FirstWins");
  types().add<TakeWhenEmpty>("TakeWhenEmpty");
  types().add<AlwaysTake>("AlwaysTake");
  ASSERT_TRUE(world.load_scene_now("policies"));
  FirstWins* first = FirstWins::instance.get();
  ASSERT_NE(first, nullptr);
  TakeWhenEmpty* take1 = TakeWhenEmpty::instance.get();
  AlwaysTake* always1 = AlwaysTake::instance.get();
  ASSERT_NE(take1, nullptr);

  world.load_scene("policies");
  frames(1);
  EXPECT_EQ(FirstWins::instance.get(), first) << "the first one survives and a later copy destroys itself";
  // The copy asked for its own destruction while the load at the end of the last frame was
  // building it, so it needs one more frame to go.
  frames(1);
  int copies = 0;
  for (GameObject* r : world.roots())
    if (r->get_component<FirstWins>()) ++copies;
  EXPECT_EQ(copies, 1);
  // The old scene's objects are gone, so the empty slot was taken by the new copy.
  EXPECT_NE(TakeWhenEmpty::instance.get(), nullptr);
  EXPECT_NE(TakeWhenEmpty::instance.get(), take1);
  EXPECT_NE(AlwaysTake::instance.get(), always1);

  // Two in one scene: take-when-empty keeps the first, always-take the last.
  world.load_scene_now("policies_twice");
  auto takers = world.find_with_tag("twice");
  ASSERT_EQ(takers.size(), 2u);
  EXPECT_EQ(TakeWhenEmpty::instance.get(), takers[0]->get_component<TakeWhenEmpty>());
  EXPECT_EQ(AlwaysTake::instance.get(), takers[1]->get_component<AlwaysTake>());
}

TEST_F(Lifecycle, LiveTableReusesSlotsWithoutReviving) {
  Ref<GameObject> old(world.create_object("x"));
  world.destroy(old.get());
  frames(1);
  // Should this object take the place x left, the old reference must not come to life with it.
  Ref<GameObject> fresh(world.create_object("y"));
  EXPECT_FALSE(old);
  EXPECT_TRUE(fresh);
}

TEST_F(Lifecycle, RefsStayLiveWhileTheLiveTableGrows) {
  Ref<GameObject> first(world.create_object("first"));
  std::vector<Ref<GameObject>> many;
  for (int i = 0; i < 5000; ++i) many.emplace_back(world.create_object("more"));
  EXPECT_TRUE(first);
  EXPECT_TRUE(many.back());
  world.destroy(first.get());
  frames(1);
  EXPECT_FALSE(first);
  EXPECT_TRUE(many.front());
}

}  // namespace
}  // namespace bc::test
