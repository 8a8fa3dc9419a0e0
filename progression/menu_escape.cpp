#include "progression/menu_escape.h"

#include "engine/core/time.h"
#include "engine/input/input.h"

void menu_escape::update() {
  if (bc::Input::key_pressed(bc::Key::Escape)) back();
}

void menu_escape::back() {
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    bc::GameObject* p = it->get();
    if (!p || !p->active_in_hierarchy()) continue;
    p->set_active(false);
    if (pauses && p == fallback.get()) bc::Time::set_time_scale(1.0f);
    return;
  }
  for (auto& b : blockers)
    if (b && b->active_in_hierarchy()) return;
  if (bc::GameObject* f = fallback.get()) {
    f->set_active(true);
    if (pauses) bc::Time::set_time_scale(0.0f);
  }
}
