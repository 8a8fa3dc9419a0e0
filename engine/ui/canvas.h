#pragma once
// The root of a UI tree: the objects below it are laid out on a reference resolution
// (1920 × 1080 by default) scaled to the screen, blending the width and height ratios as the
// reference engine's scaler does (match 0 = width, 1 = height, 0.5 = both evenly, on a log
// scale). Canvases draw over the scene in sort_order, lowest first.
//
// Overlay canvases place the tree in screen pixels (x right, y up from the bottom left), so a
// UI object's world position is its pixel position. Camera canvases place it in the main
// camera's world units on the camera's view, so world objects can meet UI objects.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {

class Canvas : public Component {
 public:
  Vec2 reference_resolution{1920, 1080};
  float match = 0.5f;
  /// Scale by the smaller of the two ratios instead of `match`, so the whole reference
  /// rectangle fits on any screen shape (panels designed at 1920 wide stay whole on 4:3).
  bool expand = false;
  int sort_order = 0;
  std::string render_mode = "overlay";  // "overlay" or "camera"
  float plane_distance = 10.0f;         // camera mode: in front of the camera

  /// Pixels per canvas unit for a screen of that size.
  [[nodiscard]] float scale_for(Vec2 screen) const;
  /// Canvas units across the screen.
  [[nodiscard]] Vec2 size_for(Vec2 screen) const;

  /// The enabled canvases on active objects of a World, in the order they were enabled.
  [[nodiscard]] static std::vector<Canvas*> live(const World& w);
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  // Set by the last layout pass.
  [[nodiscard]] float scale_factor() const { return scale_; }
  [[nodiscard]] Vec2 size() const { return size_; }
  [[nodiscard]] Vec2 screen() const { return screen_; }

 private:
  friend class UISystem;
  float scale_ = 1;
  Vec2 size_{1920, 1080}, screen_{1920, 1080};
};

}  // namespace bc
