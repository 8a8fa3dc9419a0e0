// The update pass calls, in list order, each component that is started, switched on and not
// being destroyed when the walk reaches it, whatever the calls before it changed. Random
// changes made from inside the calls and between frames, checked at every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/world.h"

namespace bc {
namespace {

struct Walk;

struct Walker : Component {
  Walk* walk = nullptr;
  bool started = false, live = false;
  enum class Role { Plain, First, Last } role = Role::Plain;
  Walker();
  ~Walker() override;
  void on_enable() override { live = true; }
  void on_disable() override { live = false; }
  void start() override { started = true; }
  void update() override;
  [[nodiscard]] bool callable() const { return started && live && !destroying() && !game_object().destroying(); }
};

struct Walk {
  std::mt19937 rng{1};
  std::vector<Walker*> all;       // alive, in creation order
  std::vector<Walker*> at_start;  // the list as the pass began
  size_t cursor = 0;              // the place in at_start of the last call
  bool last_called = false;
  int wrong = 0;
  World world;  // last: freed first, while the lists its walkers leave are still here

  Walker* add(GameObject& o, Walker::Role role = Walker::Role::Plain) {
    auto* w = o.add_component<Walker>();
    w->walk = this;
    w->role = role;
    all.push_back(w);
    return w;
  }
  Walker* pick() {
    std::vector<Walker*> plain;
    for (Walker* w : all)
      if (w->role == Walker::Role::Plain) plain.push_back(w);
    return plain.empty() ? nullptr : plain[rng() % plain.size()];
  }
  void change() {
    Walker* t = pick();
    if (!t) return;
    switch (rng() % 9) {
      case 0:
      case 1:
        t->set_enabled(!t->enabled());
        break;
      case 2:
        t->game_object().set_active(!t->game_object().active_self());
        break;
      case 3:
        world.destroy(t);
        break;
      case 4:
        if (rng() % 3 == 0) world.destroy(&t->game_object());
        break;
      case 5:
        t->set_enabled(true);
        t->game_object().set_active(true);
        break;
      default:
        add(rng() % 2 ? t->game_object() : *world.create_object("more"));
        break;
    }
  }
  // At a call of `at`: the entries the walk passed since the last call are not to be called now.
  void reached(Walker& at) {
    const auto found = std::find(at_start.begin(), at_start.end(), &at);
    if (found == at_start.end()) {
      ++wrong;  // added during the pass: it waits for the next one
      return;
    }
    const size_t pos = static_cast<size_t>(found - at_start.begin());
    if (pos <= cursor && at.role != Walker::Role::First) ++wrong;
    for (size_t i = cursor + 1; i < pos; ++i)
      if (at_start[i]->callable()) ++wrong;
    cursor = pos;
  }
};

Walker::Walker() = default;
Walker::~Walker() {
  if (walk) std::erase(walk->all, this);
}

void Walker::update() {
  if (role == Role::First) {
    walk->at_start = walk->all;
    walk->cursor = 0;
    return;
  }
  walk->reached(*this);
  if (role == Role::Last) {
    walk->last_called = true;
    world().destroy(&game_object());
    return;
  }
  for (int k = static_cast<int>(walk->rng() % 3); k > 0; --k) walk->change();
}

TEST(PassWalk, CallsWhatIsLiveWhenTheWalkReachesIt) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Walk walk;
    walk.rng.seed(seed);
    walk.add(*walk.world.create_object("first"), Walker::Role::First);
    for (int i = 0; i < 12; ++i) {
      GameObject* o = walk.world.create_object("o");
      for (int k = 0; k <= i % 3; ++k) walk.add(*o);
    }
    for (int frame = 0; frame < 200; ++frame) {
      for (int k = static_cast<int>(walk.rng() % 3); k > 0; --k) walk.change();
      walk.add(*walk.world.create_object("last"), Walker::Role::Last);
      walk.last_called = false;
      walk.world.step_frame(0.02);
      ASSERT_TRUE(walk.last_called) << "frame " << frame;
      ASSERT_EQ(walk.wrong, 0) << "frame " << frame;
      if (walk.all.size() > 80)
        for (int k = 0; k < 20; ++k)
          if (Walker* t = walk.pick()) walk.world.destroy(&t->game_object());
    }
  }
}

}  // namespace
}  // namespace bc
