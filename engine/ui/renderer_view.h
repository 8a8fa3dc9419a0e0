#pragma once
// A UI picture of scene renderers: every sprite of the `source` object's subtree (shown or
// not, so a template copy kept in an inactive holder can be pictured without living in the
// scene), framed to fit this element's rectangle and drawn in their sorting order, tinted by
// the colour. Shop previews draw the real vehicle and rider templates this way.
#include "engine/core/live.h"
#include "engine/core/math.h"
#include "engine/render/render_types.h"
#include "engine/ui/graphic.h"

namespace bc {

class RendererView : public Graphic {
 public:
  RendererView() { raycast_target = false; }
  Ref<GameObject> source;
  /// Fraction of the rectangle left empty around the picture.
  float margin = 0.08f;

  /// The world rectangle around every sprite of the source; false when there are none.
  [[nodiscard]] bool source_bounds(Rect& out) const;
};

}  // namespace bc
