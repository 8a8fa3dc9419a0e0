/*
 * Runs coroutine routines from their first step to the freeing of their frames. start takes over
 * the frame and runs it to its first wait; a co_await hands its request to set_wait, which stamps
 * it with the current frame and physics step, and run later resumes the routines whose wait due
 * accepts for that pass. Stopping only sets a flag. collect destroys the frames of ended routines,
 * and is called only when depth_ is back at zero, so no start or run further up the stack loses a
 * state it still uses.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace bc {

// Rethrows to learn the type, then swallows the exception: the routine ends and whoever resumed it
// carries on.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error("routine: stopped by an exception: ", e.what());
  } catch (...) {
    log::error("routine: stopped by an unknown exception");
  }
  if (state) state->done = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool RoutineHandle::running() const {
  World* w = World::current_or_null();
  return w && id_ != 0 && w->scheduler().running(id_);
}

void RoutineHandle::stop() {
  if (World* w = World::current_or_null(); w && id_ != 0) w->scheduler().stop(id_);
}

void Wait::await_suspend(Routine::Handle h) { World::current().scheduler().set_wait(h, std::move(request)); }

Scheduler::~Scheduler() {
  for (auto& s : states_)
    if (s->handle) s->handle.destroy();
}

RoutineHandle Scheduler::start(Component& owner, Routine r) {
  Routine::Handle h = r.release();
  if (!h) return {};
  auto state = std::make_unique<RoutineState>();
  state->id = next_id_++;
  state->handle = h;
  state->owner = Ref<Component>(&owner);
  state->owner_raw = &owner;
  // Must precede the first resume: set_wait finds the state through the promise and ignores a wait
  // without one.
  h.promise().state = state.get();
  RoutineState& s = *state;
  states_.push_back(std::move(state));
  // Copied because collect may free the state if the routine ended in its first run.
  uint64_t id = s.id;
  ++depth_;
  resume(s);
  --depth_;
  if (depth_ == 0) collect();
  return RoutineHandle(id);
}

void Scheduler::resume(RoutineState& s) {
  // Cleared before resuming, since the body may store its next wait during the call.
  s.wait = {};
  s.running = true;
  s.handle.resume();
  s.running = false;
  if (s.handle.done()) s.done = true;
  if (s.done || s.stopped) ended_ = true;
}

void Scheduler::set_wait(Routine::Handle h, WaitRequest w) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  s->wait = std::move(w);
  s->made_frame = world_.frame_count();
  s->made_step = world_.physics_steps();
  // Negative times count as 0, which still waits for a later frame because of the check in due.
  if (s->wait.kind == WaitKind::Seconds) s->until = world_.time() + std::max(0.0, s->wait.amount);
  if (s->wait.kind == WaitKind::Realtime) s->until = world_.unscaled_time() + std::max(0.0, s->wait.amount);
}

RoutineState* Scheduler::find(uint64_t id) const {
  for (const auto& s : states_)
    if (s->id == id) return s.get();
  return nullptr;
}

bool Scheduler::running(uint64_t id) const {
  const RoutineState* s = find(id);
  return s && !s->stopped && !s->done;
}

void Scheduler::stop(uint64_t id) {
  if (RoutineState* s = find(id)) {
    s->stopped = true;
    ended_ = true;
  }
}

void Scheduler::stop_owned_by(const Component& owner) {
  for (auto& s : states_)
    if (s->owner_raw == &owner) {
      s->stopped = true;
      ended_ = true;
    }
}

bool Scheduler::due(const RoutineState& s, Pass pass) const {
  // Frame times are floats summed into the clock: five 0.02 s frames fall a few nanoseconds
  // short of a 0.1 s wait, which must still end on the fifth frame.
  constexpr double kEps = 1e-6;
  const WaitRequest& w = s.wait;
  switch (pass) {
    case Pass::PhysicsStep:
      return w.kind == WaitKind::PhysicsStep && world_.physics_steps() > s.made_step;
    case Pass::EndOfFrame:
      return w.kind == WaitKind::EndOfFrame;
    case Pass::Frame:
      // A wait made in frame 7 is first looked at in frame 8.
      if (s.made_frame >= world_.frame_count()) return false;
      switch (w.kind) {
        case WaitKind::NextFrame:
          return true;
        case WaitKind::Seconds:
          return world_.time() + kEps >= s.until;
        case WaitKind::Realtime:
          return world_.unscaled_time() + kEps >= s.until;
        case WaitKind::Until:
          return !w.predicate || w.predicate();
        case WaitKind::Routine:
          // A routine already swept is no longer found and counts as finished.
          return !running(w.routine_id);
        default:
          return false;
      }
  }
  return false;
}

void Scheduler::run(Pass pass) {
  // Keeps a start inside a resumed routine from sweeping states_ under this loop.
  ++depth_;
  // Index loop: resuming may start new routines (appended, not due in this pass).
  size_t n = states_.size();
  for (size_t i = 0; i < n && i < states_.size(); ++i) {
    RoutineState& s = *states_[i];
    if (s.stopped || s.done || s.running) continue;
    if (!s.owner) {  // owner freed
      s.stopped = true;
      ended_ = true;
      continue;
    }
    if (due(s, pass)) resume(s);
  }
  --depth_;
  if (depth_ == 0) collect();
}

void Scheduler::collect() {
  if (!ended_) return;  // most passes: nothing stopped or finished since the last sweep
  // Reset before the sweep, because the sweep raises it again for a stopped routine that is still
  // executing; its frame cannot be destroyed yet.
  ended_ = false;
  std::erase_if(states_, [this](const std::unique_ptr<RoutineState>& s) {
    if (!(s->stopped || s->done)) return false;
    if (s->running) {
      ended_ = true;  // swept once it has returned
      return false;
    }
    if (s->handle) s->handle.destroy();
    return true;
  });
}

}  // namespace bc
