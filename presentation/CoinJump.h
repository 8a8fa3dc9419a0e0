#pragma once
// A pooled coin's jump: an arc from where it was placed to its landing point, a short flash
// there, then back to its pool. Runs in real time so it plays behind the end panel.
#include "engine/core/component.h"
#include "pools/PoolsControll.h"

class CoinJump : public CanPoolObject {
 public:
  bc::RoutineHandle activeJumpCoroutine;
  bc::Ref<bc::GameObject> destxxx;
  float rdtime = 0;

  [[nodiscard]] float JumpProgress() const { return jump_progress_; }
  void JumpProgress(float p) { jump_progress_ = p; }

  /// The payout's jump: 1.0 to 1.2 s, height 1.2, to destxxx.
  void OnStartNew();
  void OnStartNew11();
  void OnStart(bc::Vec3 dest, float timeTween, float depth);
  void Jump(bc::Vec3 destination, float maxHeight, float time);
  bc::Routine JumpCoroutine(bc::Vec3 destination, float maxHeight, float time, float seconds);

  /// The coin's position at progress p of a jump from start to destination (the sag included).
  [[nodiscard]] static bc::Vec3 arc_point(bc::Vec3 start, bc::Vec3 destination, float maxHeight, float p);

 private:
  [[nodiscard]] bc::GameObject* flash() const;
  float jump_progress_ = 0;
};
