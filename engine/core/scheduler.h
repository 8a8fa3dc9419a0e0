#pragma once
// Runs routines: keeps each one's wait and resumes it at the right pass of the frame.
#include <coroutine>
#include <memory>
#include <vector>

#include "engine/core/live.h"
#include "engine/core/routine.h"

namespace bc {

class World;

struct RoutineState {
  uint64_t id = 0;
  Routine::Handle handle{};
  Ref<Component> owner;
  const Component* owner_raw = nullptr;  // for stopping by owner without a live check
  WaitRequest wait;
  double until = 0;         // time at which a seconds wait ends
  uint64_t made_frame = 0;  // frame in which the current wait began
  uint64_t made_step = 0;   // physics step count when the current wait began
  bool running = false;
  bool stopped = false;
  bool done = false;
};

class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  ~Scheduler();

  RoutineHandle start(Component& owner, Routine r);
  void stop(uint64_t id);
  void stop_owned_by(const Component& owner);
  [[nodiscard]] bool running(uint64_t id) const;
  /// Called from a wait's await_suspend.
  void set_wait(Routine::Handle h, WaitRequest w);

  enum class Pass { PhysicsStep, Frame, EndOfFrame };
  void run(Pass pass);
  [[nodiscard]] size_t count() const { return states_.size(); }

 private:
  [[nodiscard]] bool due(const RoutineState& s, Pass pass) const;
  void resume(RoutineState& s);
  void collect();
  [[nodiscard]] RoutineState* find(uint64_t id) const;

  World& world_;
  std::vector<std::unique_ptr<RoutineState>> states_;
  uint64_t next_id_ = 1;
  int depth_ = 0;       // nesting of run(): collect only at the outermost
  bool ended_ = false;  // a routine stopped or finished since the last collect
};

}  // namespace bc
