/*
 * Feeds InputState from SDL's event queue and plays input scripts through that same queue. Once a
 * frame, frame_begin clears the old edges, posts the script events that are due, drains the queue
 * into state_ and then moves the axes. Since scripted events are pushed as SDL events, they meet
 * the same filters and conversions as real ones. Gamepads are opened and closed as their device
 * events come out of the queue. Script playback takes its clock from the current World and waits
 * while there is none.
 */
#include "engine/input/input_system.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace bc {
namespace {

// The ranges rely on letters, digits and function keys being consecutive in Key as they are in
// SDL: Key::C is two past Key::A and gives SDLK_a + 2, which is SDLK_c.
SDL_Keycode to_sdl(Key k) {
  int i = static_cast<int>(k);
  if (k >= Key::A && k <= Key::Z) return SDLK_a + (i - static_cast<int>(Key::A));
  if (k >= Key::Num0 && k <= Key::Num9) return SDLK_0 + (i - static_cast<int>(Key::Num0));
  if (k >= Key::F1 && k <= Key::F12) return SDLK_F1 + (i - static_cast<int>(Key::F1));
  switch (k) {
    case Key::Space:
      return SDLK_SPACE;
    case Key::Escape:
      return SDLK_ESCAPE;
    case Key::Return:
      return SDLK_RETURN;
    case Key::Tab:
      return SDLK_TAB;
    case Key::Backspace:
      return SDLK_BACKSPACE;
    case Key::Delete:
      return SDLK_DELETE;
    case Key::Up:
      return SDLK_UP;
    case Key::Down:
      return SDLK_DOWN;
    case Key::Left:
      return SDLK_LEFT;
    case Key::Right:
      return SDLK_RIGHT;
    case Key::LeftShift:
      return SDLK_LSHIFT;
    case Key::RightShift:
      return SDLK_RSHIFT;
    case Key::LeftCtrl:
      return SDLK_LCTRL;
    case Key::RightCtrl:
      return SDLK_RCTRL;
    case Key::LeftAlt:
      return SDLK_LALT;
    case Key::RightAlt:
      return SDLK_RALT;
    default:
      return SDLK_UNKNOWN;
  }
}

// Reverses to_sdl, with the keypad's Enter folded into Return. A result of Key::None makes
// read_events drop the event.
Key from_sdl(SDL_Keycode c) {
  if (c >= SDLK_a && c <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (c - SDLK_a));
  if (c >= SDLK_0 && c <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (c - SDLK_0));
  if (c >= SDLK_F1 && c <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (c - SDLK_F1));
  if (c == SDLK_KP_ENTER) return Key::Return;
  // Searches through to_sdl, so a named key has to be listed in that switch alone.
  for (int i = 1; i < kKeyCount; ++i)
    if (to_sdl(static_cast<Key>(i)) == c) return static_cast<Key>(i);
  return Key::None;
}

// Window coordinates (or normalised finger coordinates) to screen pixels. Events that name no
// window (scripted ones) are already in pixels.
Vec2 to_pixels(uint32_t window_id, float x, float y, bool normalised, Vec2 fallback_size) {
  SDL_Window* w = window_id ? SDL_GetWindowFromID(window_id) : nullptr;
  // With no window, a finger is scaled by the given size: 0.5 across a width of 1920 gives 960.
  if (!w) return normalised ? Vec2{x * fallback_size.x, y * fallback_size.y} : Vec2{x, y};
  SDL_Renderer* r = SDL_GetRenderer(w);
  int lw = 0, lh = 0;
  if (r) SDL_RenderGetLogicalSize(r, &lw, &lh);
  if (lw > 0 && lh > 0)  // the renderer has mapped the event to its logical size already
    return normalised ? Vec2{x * static_cast<float>(lw), y * static_cast<float>(lh)} : Vec2{x, y};
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  // Prefers the renderer's output size and falls back to the window's own pixel size if there is
  // no renderer or the call fails.
  if (!r || SDL_GetRendererOutputSize(r, &pw, &ph) != 0) SDL_GetWindowSizeInPixels(w, &pw, &ph);
  if (normalised) return {x * static_cast<float>(pw), y * static_cast<float>(ph)};
  if (ww <= 0 || wh <= 0) return {x, y};
  // On a high-density display a window 800 units wide may have 1600 pixels, so x = 100 becomes
  // 200.
  return {x * static_cast<float>(pw) / static_cast<float>(ww), y * static_cast<float>(ph) / static_cast<float>(wh)};
}

}  // namespace

InputSystem::InputSystem(bool gamepads) {
  sdl_ok_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  if (!sdl_ok_) log::error("input: cannot start the event queue: ", SDL_GetError());
  // Gamepads are optional: without the subsystem the game plays with pointer and keys, and
  // scripted gamepad events still arrive.
  pads_ok_ = gamepads && sdl_ok_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (gamepads && sdl_ok_ && !pads_ok_) log::info("input: no gamepad support here: ", SDL_GetError());
  if (sdl_ok_) {
    // Depends on sdl_ok_ and not on pads_ok_, because scripted buttons pass through the queue even
    // with no gamepad subsystem.
    SDL_EventState(SDL_CONTROLLERBUTTONDOWN, SDL_ENABLE);
    SDL_EventState(SDL_CONTROLLERBUTTONUP, SDL_ENABLE);
  }
}

// Controllers must be closed before their subsystem shuts down. The flags match each quit to an
// init that succeeded, as SDL counts them.
InputSystem::~InputSystem() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  if (pads_ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (sdl_ok_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Takes a device index, which can shift as devices come and go, so the map is keyed by the
// instance id, which stays with a device while it is connected.
void InputSystem::open_pad(int device_index) {
  if (!pads_ok_ || !SDL_IsGameController(device_index)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(device_index);
  if (!pad) {
    log::error("input: gamepad ", device_index, " could not be opened: ", SDL_GetError());
    return;
  }
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (pads_.count(id)) {  // announced twice (at start and by the added event)
    // SDL counts opens of the same device, so this gives back the extra one and the handle in
    // pads_ keeps working.
    SDL_GameControllerClose(pad);
    return;
  }
  pads_[id] = pad;
  const char* name = SDL_GameControllerName(pad);
  log::info("input: gamepad connected: ", name ? name : "unnamed");
}

void InputSystem::close_pad(int instance_id) {
  auto it = pads_.find(instance_id);
  if (it == pads_.end()) return;
  SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
  pads_.erase(it);
  log::info("input: gamepad disconnected");
}

void InputSystem::set_script(InputScript script) {
  script_ = std::move(script);
  next_ = 0;
}

// On failure the script already set stays in place, and load_input_script has logged the reason.
bool InputSystem::load_script(const std::string& path) {
  auto s = load_input_script(path);
  if (!s) return false;
  set_script(std::move(*s));
  log::info("input script: ", script_.events.size(), " events from ", path);
  return true;
}

// Pushes the event to SDL instead of applying it, so it takes effect when read_events drains the
// queue. Zeroing the struct matters: window id 0 marks the coordinates as pixels already, and
// repeat 0 keeps a key press from being dropped as auto-repeat.
void InputSystem::post(const InputEvent& e) {
  SDL_Event ev{};
  using T = InputEvent::Type;
  // SDL's mouse events hold whole pixels, so 960.5 is posted as 961.
  auto ix = static_cast<Sint32>(std::lround(e.position.x));
  auto iy = static_cast<Sint32>(std::lround(e.position.y));
  switch (e.type) {
    case T::PointerDown:
    case T::PointerUp:
      ev.type = e.type == T::PointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.state = e.type == T::PointerDown ? SDL_PRESSED : SDL_RELEASED;
      ev.button.clicks = 1;
      ev.button.x = ix;
      ev.button.y = iy;
      break;
    case T::PointerMove:
      ev.type = SDL_MOUSEMOTION;
      ev.motion.x = ix;
      ev.motion.y = iy;
      break;
    case T::KeyDown:
    case T::KeyUp:
      ev.type = e.type == T::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      ev.key.state = e.type == T::KeyDown ? SDL_PRESSED : SDL_RELEASED;
      ev.key.keysym.sym = to_sdl(e.key);
      ev.key.keysym.scancode = SDL_GetScancodeFromKey(ev.key.keysym.sym);
      break;
    case T::Scroll:
      ev.type = SDL_MOUSEWHEEL;
      // The cast drops fractions, so 0.5 becomes 0 here; preciseY carries the real amount and
      // read_events prefers it.
      ev.wheel.y = static_cast<Sint32>(e.scroll);
      ev.wheel.preciseY = e.scroll;
      ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      break;
    case T::Quit:
      ev.type = SDL_QUIT;
      break;
    case T::PadDown:
    case T::PadUp:
      ev.type = e.type == T::PadDown ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
      ev.cbutton.which = -1;  // no real device
      // PadButton counts one higher than SDL's buttons, and read_events adds the 1 back.
      ev.cbutton.button = static_cast<Uint8>(static_cast<int>(e.pad) - 1);
      ev.cbutton.state = e.type == T::PadDown ? SDL_PRESSED : SDL_RELEASED;
      break;
  }
  if (SDL_PushEvent(&ev) < 0) log::error("input: cannot post an event: ", SDL_GetError());
}

void InputSystem::post_due_script_events() {
  World* w = World::current_or_null();
  if (!w) return;
  // The release goes out before further script events, so a following tap starts with the pointer
  // up.
  if (tap_release_) {
    InputEvent up;
    up.type = InputEvent::Type::PointerUp;
    up.position = *tap_release_;
    tap_release_.reset();
    post(up);
  }
  // Several events may go out in one frame. One whose time has already passed is played late, not
  // dropped.
  while (next_ < script_.events.size()) {
    const ScriptedEvent& s = script_.events[next_];
    bool due =
        s.frame ? *s.frame <= w->frame_count() : *s.t <= w->unscaled_time() + 1e-6;  // the clock sums float frame times
    if (!due) break;                                                                 // events are played in file order
    // Moves on before the target is looked up, so an event whose element or label is not found is
    // logged once and skipped, not tried again next frame.
    ++next_;
    InputEvent e;
    e.type = s.type;
    e.key = s.key;
    e.pad = s.pad;
    e.scroll = s.scroll;
    // Without a place of its own, the event uses the last scripted one, and the current pointer
    // position only if there is none. state_ alone would be behind, since events posted in this
    // loop have not been read yet.
    e.position = s.position.value_or(last_posted_.value_or(state_.pointer_position()));
    if (!s.ui.empty()) {
      // An unset locator counts as an element that was not found.
      std::optional<Vec2> at = ui_locator_ ? ui_locator_(std::string_view(s.ui).substr(1)) : std::nullopt;
      if (!at) {
        log::error("input script: no UI element at \"", s.ui, "\" shown at frame ", w->frame_count());
        continue;
      }
      e.position = *at;
    }
    if (!s.label.empty()) {
      std::optional<Vec2> at = label_locator_ ? label_locator_(s.label, s.index) : std::nullopt;
      if (!at) {
        log::error("input script: no visible text reads \"", s.label, "\"",
                   s.index > 0 ? " (match " + std::to_string(s.index) + ")" : std::string(), " at frame ",
                   w->frame_count());
        continue;
      }
      e.position = *at;
    }
    if (s.tap) {
      // Keeps the place itself, so the release lands where the press did even if the target moves
      // in between.
      tap_release_ = e.position;
      last_posted_ = e.position;
      post(e);
      break;  // the release comes next frame; later events wait for it
    }
    // Key, pad and scroll events also carry a fallback position, but they do not aim the pointer,
    // so it is not remembered.
    if (e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerUp ||
        e.type == InputEvent::Type::PointerMove)
      last_posted_ = e.position;
    post(e);
  }
}

// Inside the switch, continue drops an event and break sends it on to state_.apply at the bottom.
void InputSystem::read_events() {
  SDL_Event ev;
  using T = InputEvent::Type;
  while (SDL_PollEvent(&ev)) {
    InputEvent e;
    switch (ev.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touches arrive as finger events; their mouse copies would count twice.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) continue;
        e.type = ev.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp;
        e.position = to_pixels(ev.button.windowID, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y),
                               false, screen_size_);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) continue;
        e.type = T::PointerMove;
        e.position = to_pixels(ev.motion.windowID, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y),
                               false, screen_size_);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Skips finger events that SDL makes out of the mouse, which has already sent its own.
        if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID) continue;
        auto id = static_cast<int64_t>(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN) {
          if (finger_ >= 0) continue;  // a second finger does not move the pointer
          finger_ = id;
          e.type = T::PointerDown;
        } else {
          // Only the finger that went down first moves or lifts the pointer. Lifting it sets
          // finger_ to -1, and the next finger to go down takes over.
          if (id != finger_) continue;
          e.type = ev.type == SDL_FINGERUP ? T::PointerUp : T::PointerMove;
          if (ev.type == SDL_FINGERUP) finger_ = -1;
        }
        e.position = to_pixels(ev.tfinger.windowID, ev.tfinger.x, ev.tfinger.y, true, screen_size_);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Auto-repeat is not a new press.
        if (ev.key.repeat) continue;
        e.type = ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp;
        e.key = from_sdl(ev.key.keysym.sym);
        if (e.key == Key::None) continue;
        break;
      case SDL_MOUSEWHEEL: {
        if (ev.wheel.which == SDL_TOUCH_MOUSEID) continue;
        float y = ev.wheel.preciseY != 0.0f ? ev.wheel.preciseY : static_cast<float>(ev.wheel.y);
        // A flipped wheel reports the opposite sign; turning it back keeps positive as away from
        // the player.
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        e.type = T::Scroll;
        e.scroll = y;
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (ev.cbutton.button >= SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1) continue;  // paddles, touchpad
        e.type = ev.type == SDL_CONTROLLERBUTTONDOWN ? T::PadDown : T::PadUp;
        e.pad = static_cast<PadButton>(ev.cbutton.button + 1);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // SDL puts a device index in which for an added gamepad but an instance id for a removed
        // one, as open_pad and close_pad expect.
        open_pad(ev.cdevice.which);
        continue;
      case SDL_CONTROLLERDEVICEREMOVED:
        close_pad(ev.cdevice.which);
        continue;
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        e.type = T::Quit;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event != SDL_WINDOWEVENT_CLOSE) continue;
        e.type = T::Quit;
        break;
      default:
        continue;
    }
    state_.apply(e);
  }
}

// The order matters. Clearing comes first so that new edges survive, posting comes before reading
// so that due script events count in this frame, and the axes come last so that they see the keys
// just pressed.
void InputSystem::frame_begin() {
  state_.begin_frame();
  post_due_script_events();
  if (sdl_ok_) read_events();
  if (World* w = World::current_or_null()) state_.update_axes(w->unscaled_delta_time());
}

}  // namespace bc
