/*
 * Turns pointer presses into a tint, frame stamps and listener calls. pointer_down() sets held_,
 * and pointer_up() acts only while it is set, so up listeners run only after an accepted press.
 * click() stands apart: it neither reads nor changes held_. Each listener list is copied before it
 * runs, so a listener may add or clear listeners without disturbing the loop.
 */
#include "engine/ui/button.h"

#include "engine/core/log.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace bc {
namespace {

bool is_type(const TypeInfo* t, std::string_view name) {
  for (; t; t = t->base)
    if (t->name == name) return true;
  return false;
}

// "Canvas/Panel/Play" for messages.
std::string path_of(const GameObject& o) {
  std::string p = o.name;
  for (Transform* t = o.transform().parent(); t; t = t->parent()) p = t->game_object().name + "/" + p;
  return p;
}

}  // namespace

// Stamp 0 means never pressed, so an untouched button reports nothing while frame_count() is still
// 0.
bool Button::pressed_this_frame() const { return down_frame_ != 0 && down_frame_ == world().frame_count(); }
bool Button::released_this_frame() const { return up_frame_ != 0 && up_frame_ == world().frame_count(); }

void Button::remove_all_listeners() {
  click_listeners_.clear();
  down_listeners_.clear();
  up_listeners_.clear();
}

Graphic* Button::shown_graphic() const {
  if (Graphic* g = target_graphic.get()) return g;
  return game_object().get_component<Graphic>();
}

void Button::update_tint() {
  Graphic* g = shown_graphic();
  if (!g) return;
  // Disabled is tested before held_, so a held button that stops being interactable takes
  // disabled_color at the next call.
  g->tint = !effectively_interactable() ? disabled_color : held_ ? pressed_color : normal_color;
}

void Button::pointer_down() {
  if (!is_active_and_enabled() || !effectively_interactable()) return;
  held_ = true;
  down_frame_ = world().frame_count();
  update_tint();
  auto listeners = down_listeners_;
  for (auto& f : listeners) f();
}

void Button::pointer_up() {
  // Interactability is not tested again here, so a press accepted earlier still gets its release.
  if (!held_) return;
  held_ = false;
  up_frame_ = world().frame_count();
  update_tint();
  auto listeners = up_listeners_;
  for (auto& f : listeners) f();
}

// Drops the press without stamping up_frame_ or running the up listeners; a later pointer_up()
// then returns early.
void Button::on_disable() {
  held_ = false;
  update_tint();
}

void Button::click() {
  if (!is_active_and_enabled() || !effectively_interactable()) return;
  // A call may deactivate or destroy this button; the calls and listeners are copied first.
  auto calls = on_click;
  auto listeners = click_listeners_;
  for (const ButtonCall& c : calls) run_call(c);
  for (auto& f : listeners) f();
}

void Button::run_call(const ButtonCall& c) {
  GameObject* target = c.target ? c.target.get() : &game_object();
  if (!target || target->destroying()) {
    log::error("Button ", path_of(game_object()), ": the target of \"", c.method, "\" is gone");
    return;
  }
  if (c.type == "GameObject") {
    if (c.method == "set_active" || c.method == "SetActive")
      target->set_active(c.arg != 0);
    else
      log::error("Button ", path_of(game_object()), ": GameObject has no method \"", c.method,
                 "\" (expected set_active)");
    return;
  }
  // The first match ends the search. A named type also matches classes derived from it, through
  // is_type(), and is not checked for the method first.
  for (const auto& comp : target->components()) {
    const TypeInfo* t = comp->type_info();
    if (!t) continue;
    if (c.type.empty() ? t->find_method(c.method) != nullptr : is_type(t, c.type)) {
      comp->call(c.method, c.arg);
      return;
    }
  }
  if (c.type.empty())
    log::error("Button ", path_of(game_object()), ": no component with a method \"", c.method, "\" on ",
               path_of(*target));
  else
    log::error("Button ", path_of(game_object()), ": no ", c.type, " on ", path_of(*target), " for \"", c.method, "\"");
}

}  // namespace bc
