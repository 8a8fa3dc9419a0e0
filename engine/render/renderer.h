#pragma once
// Base of everything drawn in the scene (sprites, particle systems): sorting layer and order,
// world bounds for culling, and the became-visible / became-invisible notifications.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/render/render_types.h"

namespace bc {

class DrawList;
struct Affine2;
struct View;
struct RenderRegistry;

class Renderer : public Component {
 public:
  Renderer();
  ~Renderer() override;

  /// Seen by at least one camera at the last drawn frame.
  [[nodiscard]] bool is_visible() const;
  /// World-space bounds of what is drawn; false when nothing is drawn.
  [[nodiscard]] virtual bool world_bounds(Rect& out) const = 0;
  /// Appends this renderer's triangles in screen pixels. Engine-internal.
  virtual void draw(DrawList& out, const View& view) const = 0;
  /// A number that changes whenever what this renderer draws may change (pose, shape,
  /// colour, order); false when it cannot tell (particles, pictures made at run time), so it
  /// is never drawn from the scenery cache.
  [[nodiscard]] virtual bool draw_key(uint64_t& out) const;
  /// Creation order, the last sorting key.
  [[nodiscard]] uint64_t creation_index() const { return creation_index_; }
  /// Index of the sorting layer for drawing (cached against the layer list).
  [[nodiscard]] int sorting_layer_index() const;

  // Subclasses that override these must call them.
  void on_enable() override;
  void on_disable() override;

 protected:
  /// Set by kinds whose world bounds follow only their pose and their own fields (not time, as
  /// particles' do): the visibility pass then keeps just the pose of such a renderer whose
  /// object does not listen, and is_visible() works the answer out from it when asked.
  bool bounds_follow_pose_ = false;
  /// The world bounds this renderer would have with its world frame at m (kinds that set
  /// bounds_follow_pose_; world_bounds must give the same bits for the current frame).
  [[nodiscard]] virtual bool bounds_at(const Affine2& m, Rect& out) const;

 private:
  friend struct RenderRegistry;
  friend void update_visibility(class World&);
  friend struct VisibilityPass;
  friend class StaticScenery;
  RenderRegistry* registry_ = nullptr;
  size_t registry_slot_ = 0;
  bool visible_ = false;
  mutable unsigned layer_generation_ = 0;
  mutable std::string layer_name_;
  mutable int layer_index_ = 0;
  // The scenery cache's watch: the last draw key and for how many drawn frames it held.
  uint64_t watched_key_ = 0;
  uint32_t unchanged_frames_ = 0;

 public:
  // Last in the class, so that with a sprite's drawn fields right after them what the replay
  // reads of a sprite every sample sits in one run of bytes.
  /// Name from the sorting-layer list (sorting_layers.h); unknown names draw in "Default".
  std::string sorting_layer = "Default";

 private:
  uint64_t creation_index_;

 public:
  /// Higher draws later within the layer; equal orders draw in creation order.
  int order_in_layer = 0;
};

/// FNV-1a over the bytes of values, for draw keys.
struct KeyHasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
};

/// Sends on_became_visible / on_became_invisible to the objects whose renderers changed, with
/// every enabled camera considered. The RenderSystem runs it while drawing.
void update_visibility(World& world);

}  // namespace bc
