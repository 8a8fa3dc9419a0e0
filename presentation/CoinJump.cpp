/*
 * Moves an object to a destination along a curve, one step per frame, in a coroutine. The OnStart
 * methods choose height and duration and pass them to Jump, which stops a running jump before
 * starting another. The flash object is hidden in flight and shown on landing.
 */
#include "presentation/CoinJump.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"

void CoinJump::OnStartNew() {
  rdtime = bc::random::range(1.0f, 1.2f);
  if (destxxx) Jump(destxxx->transform().position(), 1.2f, rdtime);
}

void CoinJump::OnStartNew11() {
  if (destxxx) Jump(destxxx->transform().position(), 0.5f, 0.3f);
}

// Jump takes the height before the time, so depth goes ahead of timeTween.
void CoinJump::OnStart(bc::Vec3 dest, float timeTween, float depth) { Jump(dest, depth, timeTween); }

void CoinJump::Jump(bc::Vec3 destination, float maxHeight, float time) {
  if (activeJumpCoroutine) {
    activeJumpCoroutine.stop();
    // The progress lives in the component, not in the coroutine; left as it was, the next jump
    // would begin part-way.
    jump_progress_ = 0;
    activeJumpCoroutine = {};
  }
  activeJumpCoroutine = start_routine(JumpCoroutine(destination, maxHeight, time, 0.2f));
}

// The curve bends towards negative x and y. With maxHeight 1.2 and p 0.5, h is 1.2 and the
// midpoint shifts by -1.8 and -2.4. Slightly past p = 1 both clamps hold the point at the
// destination.
bc::Vec3 CoinJump::arc_point(bc::Vec3 start, bc::Vec3 destination, float maxHeight, float p) {
  float h = std::max(0.0f, std::sin(bc::kPi * p) * maxHeight);
  return bc::Vec3::lerp(start, destination, std::clamp(p, 0.0f, 1.0f)) - bc::Vec3{1.5f * h, 2.0f * h, 0};
}

bc::GameObject* CoinJump::flash() const {
  bc::Transform& t = transform();
  // The flash is the first child of the first child; if either is absent, callers get null and
  // skip it.
  if (t.child_count() == 0 || t.child(0)->child_count() == 0) return nullptr;
  return &t.child(0)->child(0)->game_object();
}

bc::Routine CoinJump::JumpCoroutine(bc::Vec3 destination, float maxHeight, float time, float seconds) {
  co_await bc::realtime(0);
  if (bc::GameObject* f = flash()) f->set_active(false);
  bc::Vec3 start = transform().local_position();
  while (jump_progress_ <= 1.0f) {
    // Frames, not seconds: the jump lasts time / step frames whatever the frame rate.
    jump_progress_ += bc::Time::fixed_delta_time() / time;
    transform().set_local_position(arc_point(start, destination, maxHeight, jump_progress_));
    co_await bc::next_frame();
  }
  transform().set_local_position(destination);
  if (bc::GameObject* f = flash()) f->set_active(true);
  co_await bc::realtime(seconds);
  // The comparison is exact, which works because the position was assigned, not approached. If the
  // object no longer matches destxxx after the wait, it stays active.
  if (destxxx && transform().local_position() == destxxx->transform().position()) {
    if (bc::GameObject* f = flash()) f->set_active(false);
    RePool();
  }
}
