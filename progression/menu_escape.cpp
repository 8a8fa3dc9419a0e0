#include "progression/menu_escape.h"

#include "engine/core/time.h"
#include "engine/input/input.h"

void menu_escape::update() {
  // The gamepad's Start is Escape; its B closes an open panel too (with none open, B is a
  // control of its own: JUMP! in a run).
  if (bc::Input::key_pressed(bc::Key::Escape) || bc::Input::pad_pressed(bc::PadButton::Start))
    back();
  else if (bc::Input::pad_pressed(bc::PadButton::B) && panel_open())
    back();
}

bool menu_escape::panel_open() const {
  for (const auto& p : panels)
    if (p && p->active_in_hierarchy()) return true;
  return false;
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
