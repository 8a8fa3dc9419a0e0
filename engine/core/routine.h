#pragma once
// Resumable routines as C++20 coroutines. A component starts one with start_routine(); the
// body runs at once up to its first wait. Waits:
//   co_await bc::seconds(0.5f);     scaled time, stands still at time scale 0
//   co_await bc::realtime(1.0f);    unscaled time
//   co_await bc::next_frame();      after the next frame's frame callbacks
//   co_await bc::end_of_frame();    after this frame's drawing
//   co_await bc::physics_step();    after the next physics step and its events
//   co_await bc::wait_until(pred);  checked once a frame
//   co_await handle;                until another routine has finished
// Every wait resumes on a later pass than the one it started in. All routines of a component
// stop when its object is deactivated or destroyed; stopped routines never come back.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace bc {

class Component;
struct RoutineState;

enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, EndOfFrame, PhysicsStep, Until, Routine };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double amount = 0;                // seconds, for Seconds / Realtime
  std::function<bool()> predicate;  // for Until
  uint64_t routine_id = 0;          // for Routine
};

/// The coroutine type of a routine body: `bc::Routine blink() { co_await bc::seconds(1); }`.
class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_{};
};

/// Names one started routine; stopping it stops exactly that routine. Empty handles are fine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  [[nodiscard]] uint64_t id() const { return id_; }
  [[nodiscard]] bool valid() const { return id_ != 0; }
  /// True while the routine has neither finished nor been stopped.
  [[nodiscard]] bool running() const;
  void stop();
  explicit operator bool() const { return valid(); }

 private:
  uint64_t id_ = 0;
};

/// A wait: every awaitable below is one of these.
struct Wait {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

[[nodiscard]] inline Wait seconds(float s) { return Wait{{WaitKind::Seconds, s, {}, 0}}; }
[[nodiscard]] inline Wait realtime(float s) { return Wait{{WaitKind::Realtime, s, {}, 0}}; }
[[nodiscard]] inline Wait next_frame() { return Wait{{WaitKind::NextFrame, 0, {}, 0}}; }
[[nodiscard]] inline Wait end_of_frame() { return Wait{{WaitKind::EndOfFrame, 0, {}, 0}}; }
[[nodiscard]] inline Wait physics_step() { return Wait{{WaitKind::PhysicsStep, 0, {}, 0}}; }
[[nodiscard]] inline Wait wait_until(std::function<bool()> pred) {
  return Wait{{WaitKind::Until, 0, std::move(pred), 0}};
}
[[nodiscard]] inline Wait operator co_await(RoutineHandle h) { return Wait{{WaitKind::Routine, 0, {}, h.id()}}; }

}  // namespace bc
