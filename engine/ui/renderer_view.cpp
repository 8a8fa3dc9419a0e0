/*
 * Unites the world boxes of the enabled renderers in the source's subtree.
 */
#include "engine/ui/renderer_view.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"

namespace bc {

bool RendererView::source_bounds(Rect& out) const {
  GameObject* s = source.get();
  if (!s) return false;
  bool any = false;
  for (Renderer* r : s->get_components_in_children<Renderer>(true)) {
    Rect b;
    if (!r->enabled() || !r->world_bounds(b)) continue;
    // The first box replaces whatever the caller passed in; without one, `out` stays untouched.
    if (!any) out = b;
    out.expand(b.min);
    out.expand(b.max);
    any = true;
  }
  return any;
}

}  // namespace bc
