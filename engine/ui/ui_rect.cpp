#include "engine/ui/ui_rect.h"

namespace bc {

void UIRect::awake() {
  const Vec3 local = transform().local_position();
  initial_ = {local.x, local.y};
  has_initial_ = true;
}

void UIRect::lay_out(const LocalRect& parent) {
  Transform& t = transform();
  Vec3 local = t.local_position();
  // Someone moved the object since the last pass: that is the new anchored position.
  if (laid_out_ && (local.x != written_.x || local.y != written_.y))
    anchored_position = Vec2{local.x, local.y} - anchor_ref_;

  Vec2 amin{parent.min.x + anchor_min.x * parent.size.x, parent.min.y + anchor_min.y * parent.size.y};
  Vec2 amax{parent.min.x + anchor_max.x * parent.size.x, parent.min.y + anchor_max.y * parent.size.y};
  Vec2 span = amax - amin;
  Vec2 sz = span + size;
  anchor_ref_ = amin + Vec2{span.x * pivot.x, span.y * pivot.y};
  // Moved before its first pass (a slide-in starting as the panel opens): keep that place too.
  if (!laid_out_ && has_initial_ && (local.x != initial_.x || local.y != initial_.y))
    anchored_position = Vec2{local.x, local.y} - anchor_ref_;
  Vec2 p = anchor_ref_ + anchored_position;
  t.set_local_position({p.x, p.y, local.z});
  written_ = p;
  rect_ = {{-pivot.x * sz.x, -pivot.y * sz.y}, sz};
  laid_out_ = true;
}

}  // namespace bc
