#pragma once
// An anchored rectangle for UI objects, laid out inside its parent's rectangle in canvas
// units (the 1920 × 1080 reference, y up). The anchors are fractions of the parent's
// rectangle; the pivot is a fraction of this one. With both anchors at one point, size is the
// size; with anchors apart, size is added to the anchored span (negative insets it).
//
// The object's transform holds the pivot's place relative to the parent's pivot, written by
// each layout pass from the anchored position. Game code may move the transform instead (as
// with any object): the next layout pass takes the new place as the anchored position.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace bc {

/// A rectangle in an object's own space: its pivot is the origin.
struct LocalRect {
  Vec2 min, size;
  [[nodiscard]] Vec2 max() const { return min + size; }
  [[nodiscard]] Vec2 center() const { return min + size * 0.5f; }
  [[nodiscard]] bool contains(Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

class UIRect final : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position;
  Vec2 size;  // size delta

  /// This rectangle after the last layout pass.
  [[nodiscard]] const LocalRect& rect() const { return rect_; }
  [[nodiscard]] bool laid_out() const { return laid_out_; }

  /// Places this rectangle inside a parent rectangle (in the parent's space) and writes the
  /// transform's local position; called by the layout pass.
  void lay_out(const LocalRect& parent);
  void awake() override;

 private:
  LocalRect rect_;
  Vec2 anchor_ref_;  // the pivot's place at anchored position zero, in the parent's space
  Vec2 written_;     // the local position this rectangle wrote last
  bool laid_out_ = false;
  Vec2 initial_;  // the local position when created, before any layout
  bool has_initial_ = false;
};

}  // namespace bc
