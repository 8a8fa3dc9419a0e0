/*
 * Keeps the window's place and full screen state in the preference store between starts. Reading
 * checks the stored values before they are used, restoring applies them to the render system, and
 * remembering writes them back.
 */
#include "app/window_settings.h"

#include "app/options.h"
#include "engine/core/log.h"
#include "engine/storage/pref_store.h"
#include "content/pref_keys.h"

namespace bc::app {

std::optional<RenderSystem::WindowPlace> stored_window_place() {
  PrefStore& prefs = PrefStore::instance();
  // All four keys or nothing: a partly stored place is ignored, so the zero defaults below are not
  // used as a place.
  for (std::string_view k : {PrefKeys::window_x, PrefKeys::window_y, PrefKeys::window_width, PrefKeys::window_height})
    if (!prefs.has(k)) return std::nullopt;
  RenderSystem::WindowPlace p{prefs.get_int(PrefKeys::window_x, 0), prefs.get_int(PrefKeys::window_y, 0),
                              prefs.get_int(PrefKeys::window_width, 0), prefs.get_int(PrefKeys::window_height, 0)};
  if (p.width < 64 || p.height < 64) return std::nullopt;
  return p;
}

void restore_window(RenderSystem& rs, const Options& o) {
  if (rs.headless()) return;
  if (!o.size_given)
    if (auto p = stored_window_place()) {
      if (rs.set_window_place(*p))
        log::info("app: window at ", p->x, ",", p->y, ", ", p->width, "x", p->height, " as last time");
      else
        log::info("app: the stored window place is on no display now; the window stays centred");
    }
  // Applied after the windowed place, and also when a size was given on the command line.
  if (PrefStore::instance().get_int(PrefKeys::window_fullscreen, 0) == 1) rs.set_fullscreen(true);
}

void remember_window(const RenderSystem& rs) {
  auto p = rs.window_place();
  // Without a place to report nothing is written, and the stored values stay, full screen flag
  // included.
  if (!p) return;
  PrefStore& prefs = PrefStore::instance();
  const bool full = rs.fullscreen();
  prefs.set_int(PrefKeys::window_fullscreen, full ? 1 : 0);
  if (full) return;  // the windowed place from before F11 stays
  prefs.set_int(PrefKeys::window_x, p->x);
  prefs.set_int(PrefKeys::window_y, p->y);
  prefs.set_int(PrefKeys::window_width, p->width);
  prefs.set_int(PrefKeys::window_height, p->height);
}

}  // namespace bc::app
