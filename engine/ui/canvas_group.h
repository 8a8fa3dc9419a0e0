#pragma once
// CanvasGroup: alpha that multiplies everything drawn below it, and switches for the buttons
// (interactable) and for catching the pointer (blocks_raycasts) below it.
// UIBlocker: marks a modal panel; while one is active, presses never tap scene objects.
#include "engine/core/component.h"

namespace bc {

class CanvasGroup final : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocks_raycasts = true;
  /// Ignore the groups above this one.
  bool ignore_parent_groups = false;
};

class UIBlocker : public Component {
 public:
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  /// An active, enabled blocker exists in that World.
  [[nodiscard]] static bool any_active(const World& w);
};

}  // namespace bc
