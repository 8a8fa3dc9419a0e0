/*
 * Forwards each static query to the input state of whichever World is current at the moment of the
 * call. Every query fetches that state through state() first and falls back to a fixed neutral
 * answer when it is null, so callers need no check of their own. Apart from the set of key names
 * already reported, nothing is kept here between calls.
 */
#include "engine/input/input.h"

#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace bc {
namespace {

Key named(std::string_view name) {
  Key k = key_from_name(name);
  if (k == Key::None) {
    // Shared by the three by-name queries for the life of the process, so a wrong name polled
    // every frame gives one log line, even across Worlds.
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(name)).second) log::error("input: no key named \"", name, "\"");
  }
  return k;
}

}  // namespace

const InputState* Input::state() {
  // World::system keeps its last answer, so asking many times a frame stays cheap.
  World* w = World::current_or_null();
  // Null covers two cases: no live World, or a World to which no InputSystem was added.
  InputSystem* s = w ? w->system<InputSystem>() : nullptr;
  return s ? &s->state() : nullptr;
}

bool Input::pointer_held() {
  auto* s = state();
  return s && s->pointer_held();
}
bool Input::pointer_pressed() {
  auto* s = state();
  return s && s->pointer_pressed();
}
bool Input::pointer_released() {
  auto* s = state();
  return s && s->pointer_released();
}
// The fallback is an ordinary Vec2, so a caller that must tell it from a real position has to test
// state().
Vec2 Input::pointer_position() {
  auto* s = state();
  return s ? s->pointer_position() : Vec2{};
}

bool Input::key_held(Key k) {
  auto* s = state();
  return s && s->key_held(k);
}
bool Input::key_pressed(Key k) {
  auto* s = state();
  return s && s->key_pressed(k);
}
bool Input::key_released(Key k) {
  auto* s = state();
  return s && s->key_released(k);
}
// The name is resolved before the state is looked up, so an unknown one is logged even without a
// World.
bool Input::key_held(std::string_view name) { return key_held(named(name)); }
bool Input::key_pressed(std::string_view name) { return key_pressed(named(name)); }
bool Input::key_released(std::string_view name) { return key_released(named(name)); }
bool Input::any_key_pressed() {
  auto* s = state();
  return s && s->any_key_pressed();
}

bool Input::pad_held(PadButton b) {
  auto* s = state();
  return s && s->pad_held(b);
}
bool Input::pad_pressed(PadButton b) {
  auto* s = state();
  return s && s->pad_pressed(b);
}
bool Input::pad_released(PadButton b) {
  auto* s = state();
  return s && s->pad_released(b);
}
InputDevice Input::last_device() {
  auto* s = state();
  return s ? s->last_device() : InputDevice::Pointer;
}

// Unlike key names, axis names are passed on without a check here.
float Input::axis(std::string_view name) {
  auto* s = state();
  return s ? s->axis(name) : 0.0f;
}
float Input::axis_raw(std::string_view name) {
  auto* s = state();
  return s ? s->axis_raw(name) : 0.0f;
}

bool Input::quit_requested() {
  auto* s = state();
  return s && s->quit_requested();
}

}  // namespace bc
