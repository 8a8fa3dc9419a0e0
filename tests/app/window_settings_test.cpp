// The window's place as stored at exit, read back at start.
#include <gtest/gtest.h>

#include "app/window_settings.h"
#include "engine/storage/pref_store.h"

namespace {

// Each case writes its values into the shared preference store, then asks for the stored window
// place. A missing height or a width of 30 must give no value at all, not a partly filled place.
TEST(WindowSettings, OnlyACompleteUsablePlaceIsRestored) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> stored;
    bool restored;
  } cases[] = {
      {"nothing stored: the default window", {}, false},
      {"a whole place", {{"window_x", 40}, {"window_y", -20}, {"window_width", 1600}, {"window_height", 900}}, true},
      {"no height", {{"window_x", 40}, {"window_y", 20}, {"window_width", 1600}}, false},
      {"too small to play", {{"window_x", 0}, {"window_y", 0}, {"window_width", 30}, {"window_height", 900}}, false},
  };
  bc::PrefStore& prefs = bc::PrefStore::instance();
  for (const Case& c : cases) {
    // Keys from an earlier case would otherwise fill gaps: "no height" would find the 900 of the
    // whole place.
    prefs.remove_all();
    for (auto [k, v] : c.stored) prefs.set_int(k, v);
    auto p = bc::app::stored_window_place();
    ASSERT_EQ(p.has_value(), c.restored) << c.what;
    // Of the cases, just the whole place gets past here, so the literals below are its values.
    if (!p) continue;
    EXPECT_EQ(p->x, 40);
    EXPECT_EQ(p->y, -20) << "a window may start left of or above the first display";
    EXPECT_EQ(p->width, 1600);
    EXPECT_EQ(p->height, 900);
  }
  prefs.remove_all();
}

}  // namespace
