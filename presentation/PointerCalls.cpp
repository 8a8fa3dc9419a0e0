#include "presentation/PointerCalls.h"

#include "engine/core/log.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

void PointerCalls::start() {
  auto* button = game_object().get_component<bc::Button>();
  if (!button) {
    bc::log::error("PointerCalls on \"", name(), "\" needs a Button on the same object");
    return;
  }
  bc::Ref<PointerCalls> self(this);
  button->add_down_listener([self] {
    if (PointerCalls* p = self.get())
      for (const auto& c : p->on_down) p->run(c);
  });
  button->add_up_listener([self] {
    if (PointerCalls* p = self.get())
      for (const auto& c : p->on_up) p->run(c);
  });
}

bool PointerCalls::pointer_over() const {
  bc::UISystem* ui = world().system<bc::UISystem>();
  auto place = ui ? ui->placement(game_object()) : std::nullopt;
  if (!place) return false;
  auto local = place->map.inverse(bc::Input::pointer_position());
  return local && place->rect.contains(*local);
}

void PointerCalls::update() {
  auto* button = game_object().get_component<bc::Button>();
  // Only a pointer press can be dragged off; a key or pad press holds the button where it is.
  if (!button || !button->held() || !bc::Input::pointer_held()) {
    exited_ = false;
    return;
  }
  // Only a finger or a mouse can be dragged off; a hold by a key or a gamepad button has no place.
  if (exited_ || on_exit.empty() || !bc::Input::pointer_held() || pointer_over()) return;
  exited_ = true;
  for (const auto& c : on_exit) run(c);
}

void PointerCalls::run(const bc::ButtonCall& c) {
  bc::GameObject* target = c.target ? c.target.get() : &game_object();
  bc::Component* comp = nullptr;
  if (!c.type.empty()) {
    comp = target->get_component(c.type);
  } else {
    for (const auto& candidate : target->components())
      if (candidate->type_info() && candidate->type_info()->find_method(c.method)) comp = candidate.get();
  }
  if (!comp) {
    bc::log::error("PointerCalls on \"", name(), "\": \"", target->name, "\" has no ",
                   c.type.empty() ? "component" : c.type, " with method \"", c.method, "\"");
    return;
  }
  comp->call(c.method, c.arg);
}
