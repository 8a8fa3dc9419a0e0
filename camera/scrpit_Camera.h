#pragma once
// The run camera's zoom controller: smooth size transitions between the launch view (14) and
// the placement view (25), the zoom pulse of a blast (16 relaxing to 14), a late pulse and a
// zoom-out. Every step writes the virtual camera's lens size; overlapping steps all write.
#include "engine/core/component.h"

namespace bc {
class VirtualCamera;
}

class scrpit_Camera : public bc::Component {
 public:
  /// The scene's zoom controller; a second one destroys its own object.
  static inline bc::Ref<scrpit_Camera> instance;

  bc::Ref<bc::VirtualCamera> cameraGame;
  float orthorSizeFirst = 14;
  float addOthor = 0;
  float x = 0.1f;
  bc::RoutineHandle coroutineX;
  bc::RoutineHandle coroutineCameshow;

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Size from a to b over duration seconds of scaled time, one write per frame; the last write is
  /// exactly b. May be started on another component (start_routine there).
  bc::Routine LerpAtoB(float a, float b, float duration);
  /// Zoom pulse: 16 at once, then 0.1 less every 0.02 s back to 14.
  void settingSize();
  /// Late pulse: relaxes from 15.9 in steps of 0.1 every 0.04 s; nothing changes at once.
  void returnCame();
  /// Zoom-out: 0.5 more every 0.008 s up to 32.5.
  void returnCameshow();
  /// Ends a running zoom-out at its next step.
  void returnCameshowStop();
  bc::Routine showoffslowGame(float timex);
  bc::Routine showoffslowGameCameshow(float timex);

  /// The placement view's size: 25, or more on a screen narrower than 16:9, so that the view is
  /// still as wide as on 16:9, the width the maps lay their item slots out for.
  [[nodiscard]] static float placement_size(float aspect);
  /// The size the player sees now: the main camera's, or the lens when no camera draws.
  [[nodiscard]] float current_size() const;
  void set_size(float size);
};
