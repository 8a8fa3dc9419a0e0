#pragma once
// An orthographic camera looking down -z at the XY plane. The main camera (the one the
// scene is drawn through) is the enabled camera tagged "MainCamera" with the highest depth,
// or, when none is tagged, the enabled camera with the highest depth.
#include "engine/core/component.h"
#include "engine/render/render_types.h"

namespace bc {

class World;

class Camera : public Component {
 public:
  /// Half the visible height in world units; the width follows the screen's aspect.
  float orthographic_size = 5;
  Color background_color{0.19f, 0.30f, 0.47f, 1};
  /// Higher depth wins the main-camera choice.
  float depth = 0;
  /// Object layers drawn through this camera (bit n: layer n); all by default.
  uint32_t culling_mask = 0xFFFFFFFFu;

  /// Main camera of the current World; null when no camera is enabled.
  [[nodiscard]] static Camera* main();
  [[nodiscard]] static Camera* main(World& world);

  /// Screen pixels (origin top left, y down) of a world point.
  [[nodiscard]] Vec2 world_to_screen(Vec3 world) const;
  /// World point (z = 0) under a screen pixel.
  [[nodiscard]] Vec3 screen_to_world(Vec2 screen) const;
  /// The world rectangle the camera shows.
  [[nodiscard]] Rect visible_rect() const;
  /// Width over height of the screen it draws on.
  [[nodiscard]] float aspect() const;
  [[nodiscard]] ScreenSize screen_size() const;
  [[nodiscard]] float pixels_per_unit() const;

  ~Camera() override;
  void on_enable() override;
  void on_disable() override;

 private:
  struct RenderRegistry* registry_ = nullptr;
};

/// Screen size the cameras of a World map onto (set by the RenderSystem each frame; 1920 × 1080
/// until then).
[[nodiscard]] ScreenSize screen_size_of(World& world);
void set_screen_size_of(World& world, ScreenSize size);

}  // namespace bc
