#pragma once
// Draws UI graphics through the RenderSystem's SDL renderer, from its overlay pass.
// Internal to the UI room.
#include <cstdint>
#include <memory>

#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace bc {

class Image;
class RendererView;
class RenderSystem;
class Text;

/// The outline of an image's visible part in its own space, as a list of convex polygons:
/// its shape clipped by its fill. Pure geometry, shared with tests.
[[nodiscard]] std::vector<std::vector<Vec2>> image_polygons(const Image& img, const LocalRect& rect);

class UiPainter {
 public:
  UiPainter();
  ~UiPainter();
  /// Where to draw; null stops drawing.
  void set_target(RenderSystem* rs);
  [[nodiscard]] bool has_target() const;
  void begin();
  void end();
  void draw_image(const Image& img, const ScreenMap& map, const LocalRect& rect, Color c);
  void draw_renderers(const RendererView& v, const ScreenMap& map, const LocalRect& rect, Color c);
  void draw_text(const Text& t, const ScreenMap& map, const LocalRect& rect, Color c, float pixels_per_unit);
  void draw_label(const ui::OverlayLabel& l);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bc
