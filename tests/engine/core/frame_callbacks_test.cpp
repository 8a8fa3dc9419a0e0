// The World calls a per-frame callback only on components whose type overrides it; a wrong
// guess would silently stop a component from running.
#include "core_fixture.h"

namespace bc::test {
namespace {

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
class PrivateUpdate : public Component {
  void update() override { CallsLog::lines().push_back("private:update"); }
  void late_update() override { CallsLog::lines().push_back("private:late"); }
};
struct InheritedUpdate : PublicUpdate {};
struct OnlyFixed : Component {
  void fixed_update() override { CallsLog::lines().push_back("fixed"); }
};
struct OnlyLate : Component {
  void late_update() override { CallsLog::lines().push_back("late"); }
};
struct Unregistered : Component {
  void update() override { CallsLog::lines().push_back("unregistered:update"); }
};

TEST(FrameCallbacks, TheRegistrySeesWhichCallbacksATypeOverrides) {
  struct Row {
    const char* type;
    bool update, late, fixed;
  };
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
struct InheritsHearing : HearsCollisions {};
class HearsPrivately : public Component {
  void on_collision_exit(const Collision&) override {}
};

TEST(FrameCallbacks, TheRegistrySeesWhichTypesHearContacts) {
  // A type wrongly taken for deaf would miss its collisions and triggers without a word.
  EXPECT_FALSE(overrides_contact_callbacks<Quiet>());
  EXPECT_FALSE(overrides_contact_callbacks<PublicUpdate>());
  EXPECT_TRUE(overrides_contact_callbacks<HearsCollisions>());
  EXPECT_TRUE(overrides_contact_callbacks<HearsTriggerExits>());
  EXPECT_TRUE(overrides_contact_callbacks<InheritsHearing>());
  EXPECT_TRUE(overrides_contact_callbacks<HearsPrivately>());
}

using FrameCallbackCalls = CoreTest;
constexpr double kStep = 0.02;  // the physics step: one per frame of this length

TEST_F(FrameCallbackCalls, EveryOverridingComponentIsCalledInCreationOrderAndFreedOnesAreNot) {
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
  frames(1, kStep);
  CallsLog::lines().clear();
  frames(1, kStep);  // one physics step, then the frame
  EXPECT_EQ(CallsLog::lines(), (std::vector<std::string>{"fixed", "public:update", "private:update",
                                                         "unregistered:update", "private:late", "late"}));

  world.destroy(b);
  world.destroy(c->get_component<OnlyLate>());
  frames(1, kStep);
  CallsLog::lines().clear();
  frames(1, kStep);
  EXPECT_EQ(CallsLog::lines(), (std::vector<std::string>{"fixed", "public:update"}));
}

}  // namespace
}  // namespace bc::test
