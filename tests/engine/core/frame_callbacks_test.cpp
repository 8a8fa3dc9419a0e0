// The World calls a per-frame callback only on components whose type overrides it; a wrong
// guess would silently stop a component from running.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core_fixture.h"

namespace bc::test {
namespace {

// Shared by the components of the first two tests here. CoreTest::SetUp empties journal() but not
// this list, so a test that compares it has to clear it first.
struct CallsLog {
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
};

struct Quiet : Component {};
struct PublicUpdate : Component {
  void update() override { CallsLog::lines().push_back("public:update"); }
};
// Both overrides are private because a class defaults to private access. Code outside the class
// cannot name them, yet a virtual call through Component still reaches them, so failing to see
// them must not be read as having none.
class PrivateUpdate : public Component {
  void update() override { CallsLog::lines().push_back("private:update"); }
  void late_update() override { CallsLog::lines().push_back("private:late"); }
};
// Declares nothing itself: the override comes from PublicUpdate, so a check that looked only at
// members declared in the type would miss it.
struct InheritedUpdate : PublicUpdate {};
struct OnlyFixed : Component {
  void fixed_update() override { CallsLog::lines().push_back("fixed"); }
};
struct OnlyLate : Component {
  void late_update() override { CallsLog::lines().push_back("late"); }
};
// Left out of the types() calls below on purpose: the World must still call its update() when the
// type has no registry entry.
struct Unregistered : Component {
  void update() override { CallsLog::lines().push_back("unregistered:update"); }
};

TEST(FrameCallbacks, TheRegistrySeesWhichCallbacksATypeOverrides) {
  struct Row {
    const char* type;
    bool update, late, fixed;
  };
  // The pointer only carries a type to deduce T from, so null is enough and it is never
  // dereferenced. The name stays empty on this side, as only the wanted row's name is used, for
  // the trace.
  auto info = [](auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    return Row{"", overrides_update<T>(), overrides_late_update<T>(), overrides_fixed_update<T>()};
  };
  const std::vector<std::pair<Row, Row>> table = {
      {info(static_cast<Quiet*>(nullptr)), {"Quiet", false, false, false}},
      {info(static_cast<PublicUpdate*>(nullptr)), {"PublicUpdate", true, false, false}},
      // Overrides the registry cannot see (private) count as overrides.
      {info(static_cast<PrivateUpdate*>(nullptr)), {"PrivateUpdate", true, true, false}},
      {info(static_cast<InheritedUpdate*>(nullptr)), {"InheritedUpdate", true, false, false}},
      {info(static_cast<OnlyFixed*>(nullptr)), {"OnlyFixed", false, false, true}},
      {info(static_cast<OnlyLate*>(nullptr)), {"OnlyLate", false, true, false}},
  };
  for (const auto& [got, want] : table) {
    SCOPED_TRACE(want.type);
    EXPECT_EQ(got.update, want.update);
    EXPECT_EQ(got.late, want.late);
    EXPECT_EQ(got.fixed, want.fixed);
  }
}

struct HearsCollisions : Component {
  void on_collision_enter(const Collision&) override {}
};
struct HearsTriggerExits : Component {
  void on_trigger_exit(Collider&) override {}
};
// Hears collisions only through its base, the contact counterpart of InheritedUpdate.
struct InheritsHearing : HearsCollisions {};
class HearsPrivately : public Component {
  void on_collision_exit(const Collision&) override {}
};

TEST(FrameCallbacks, TheRegistrySeesWhichTypesHearContacts) {
  // A type wrongly taken for deaf would miss its collisions and triggers without a word.
  EXPECT_FALSE(overrides_contact_callbacks<Quiet>());
  // Overriding a frame callback must not count as hearing contacts: the two kinds are asked about
  // separately.
  EXPECT_FALSE(overrides_contact_callbacks<PublicUpdate>());
  EXPECT_TRUE(overrides_contact_callbacks<HearsCollisions>());
  EXPECT_TRUE(overrides_contact_callbacks<HearsTriggerExits>());
  EXPECT_TRUE(overrides_contact_callbacks<InheritsHearing>());
  EXPECT_TRUE(overrides_contact_callbacks<HearsPrivately>());
}

using FrameCallbackCalls = CoreTest;
constexpr double kStep = 0.02;  // the physics step: one per frame of this length

TEST_F(FrameCallbackCalls, EveryOverridingComponentIsCalledInCreationOrderAndFreedOnesAreNot) {
  // The registry outlives a single test, so the flag keeps the types from being added twice when
  // the test runs again in the same process.
  static bool registered = false;
  if (!registered) {
    types().add<Quiet>("FrameCallbacksQuiet");
    types().add<PublicUpdate>("FrameCallbacksPublicUpdate");
    types().add<PrivateUpdate>("FrameCallbacksPrivateUpdate");
    types().add<InheritedUpdate>("FrameCallbacksInheritedUpdate");
    types().add<OnlyFixed>("FrameCallbacksOnlyFixed");
    types().add<OnlyLate>("FrameCallbacksOnlyLate");
    registered = true;
  }
  // Lines left by an earlier run in this process would otherwise mix with the ones compared below.
  CallsLog::lines().clear();
  GameObject* a = world.create_object("a");
  a->add_component<Quiet>();
  a->add_component<InheritedUpdate>();
  GameObject* b = world.create_object("b");
  b->add_component<PrivateUpdate>();
  b->add_component<Unregistered>();
  GameObject* c = world.create_object("c");
  c->add_component<OnlyLate>();
  c->add_component<OnlyFixed>();
  // A first frame gets the new components past their start; its lines are thrown away so that only
  // a settled frame is compared.
  frames(1, kStep);
  CallsLog::lines().clear();
  frames(1, kStep);  // one physics step, then the frame
  // Passes run one after another over all objects, not object by object: fixed, then the updates
  // of a and b, then the late updates. So "fixed" from c, the last object, comes first, and
  // "private:late" precedes "late" because b was created before c.
  EXPECT_EQ(CallsLog::lines(), (std::vector<std::string>{"fixed", "public:update", "private:update",
                                                         "unregistered:update", "private:late", "late"}));

  // Destroying b takes PrivateUpdate and Unregistered with it, while c loses only OnlyLate and
  // keeps OnlyFixed. That leaves "fixed" from c and "public:update" from a.
  world.destroy(b);
  world.destroy(c->get_component<OnlyLate>());
  // The frame in which the destroyed ones go away is not compared; the list is cleared after it
  // and the next frame is checked.
  frames(1, kStep);
  CallsLog::lines().clear();
  frames(1, kStep);
  EXPECT_EQ(CallsLog::lines(), (std::vector<std::string>{"fixed", "public:update"}));
}

// A call may switch others on or off, free them or add more: the rest of the same pass follows
// at once (the World keeps only the components it calls between such changes).
struct Actor : Component {
  std::string tag;
  // Must be set before the first step, since update() writes through it without a check.
  std::vector<std::string>* log = nullptr;
  std::function<void()> act;  // run once, by this component's next update
  void update() override {
    log->push_back(tag);
    // The tag is logged before the action runs, so an actor shows up even in the pass it changes.
    // The exchange empties act before the call, which is what limits it to one run: the next
    // update finds act empty.
    if (act) std::exchange(act, nullptr)();
  }
};

TEST_F(FrameCallbackCalls, AChangeMadeByACallReachesTheRestOfTheSamePass) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Actor*>&)> act;  // by the second actor, in the frame looked at
    std::vector<std::string> called;
  };
  // Without an action the pass would log 0, 1, 2, 3, because actors 4 and 5 are off by then. Each
  // expected list differs from that only by what actor 1's change does to actors after it;
  // switching off actor 0 changes nothing, as it has already been called.
  const std::vector<Case> cases = {
      {"a later one switched off", [](std::vector<Actor*>& a) { a[3]->set_enabled(false); }, {"0", "1", "2"}},
      {"an earlier one switched off", [](std::vector<Actor*>& a) { a[0]->set_enabled(false); }, {"0", "1", "2", "3"}},
      {"a later one switched on again (started before)",
       [](std::vector<Actor*>& a) { a[4]->set_enabled(true); },
       {"0", "1", "2", "3", "4"}},
      {"a later one switched on for the first time: not before it starts",
       [](std::vector<Actor*>& a) { a[5]->set_enabled(true); },
       {"0", "1", "2", "3"}},
      {"a later object destroyed",
       [](std::vector<Actor*>& a) { a[2]->world().destroy(&a[2]->game_object()); },
       {"0", "1", "3"}},
      {"a later object made inactive",
       [](std::vector<Actor*>& a) { a[3]->game_object().set_active(false); },
       {"0", "1", "2"}},
      {"a component added: it waits for the next frame",
       [](std::vector<Actor*>& a) {
         // Tag and log are filled in at once so that an update coming too early would appear as
         // "new" in the list and fail the comparison.
         auto* more = a[3]->game_object().add_component<Actor>();
         more->tag = "new";
         more->log = a[3]->log;
       },
       {"0", "1", "2", "3"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh World for each case, so switched off or destroyed actors do not carry over.
    World w;
    std::vector<std::string> called;
    std::vector<Actor*> actors;
    for (int i = 0; i < 6; ++i) {
      auto* a = w.create_object("o" + std::to_string(i))->add_component<Actor>();
      a->tag = std::to_string(i);
      a->log = &called;
      actors.push_back(a);
    }
    // The order of these switches and steps gives the two kinds of disabled actor: 5 is off before
    // the first step and so never starts, while 4 runs one frame and is then switched off.
    actors[5]->set_enabled(false);  // never started
    w.step_frame(kStep);
    actors[4]->set_enabled(false);  // started, then off
    w.step_frame(kStep);
    // Set only after the two preparing steps, so the change happens in the third, the one
    // recorded. The lambda holds references to k and actors, which both live until the end of this
    // round.
    actors[1]->act = [&] { k.act(actors); };
    called.clear();
    w.step_frame(kStep);
    EXPECT_EQ(called, k.called);
  }
}

}  // namespace
}  // namespace bc::test
