#pragma once
// Animation data: clips (keyframed curves of child transforms, colour and renderer switch, and
// events) and controllers (named states that play clips). Both are JSON resources, loaded once
// per path and shared.
//
// Clip ("anims/rider/wave.json"):
//   {"length": 1.0,                              optional; default: the last key or event time
//    "curves": [
//      {"path": "spine1/armLU", "property": "rotation.z", "interpolation": "linear",
//       "keys": [{"time": 0, "value": 10}, {"time": 0.5, "value": 80, "interpolation": "constant"},
//                {"time": 1, "value": 10}]},
//      {"path": "", "property": "color", "keys": [{"time": 0, "value": "#FFFFFF"},
//                                                 {"time": 1, "value": [1, 1, 1, 0]}]}],
//    "events": [{"time": 0.5, "method": "num3", "arg": 0}]}
// path: object below the animator's object by names ("" = the animator's own object).
// property: position.x|y|z, rotation.z (degrees), scale (x, y and z), scale.x|y|z, active,
//   color (a colour value), color.a, renderer.enabled. active and renderer.enabled are 0/1 or
//   true/false and always step. color, color.a and renderer.enabled act on the object's first
//   component with a colour (a SpriteRenderer, a UI graphic: see color_target.h).
// A key's interpolation ("linear" or "constant") rules the stretch from it to the next key; the
// curve's own "interpolation" is the default for its keys.
//
// Controller ("anims/rider/controller.json"):
//   {"default_state": "idle",                    optional; default: the first state
//    "states": [{"name": "idle", "clip": "anims/rider/idle", "loop": true, "speed": 1},
//               {"name": "nv_1_anim_0", "clip": {...inline clip...}}]}
#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace bc {

enum class AnimProperty {
  PositionX,
  PositionY,
  PositionZ,
  RotationZ,
  Scale,
  ScaleX,
  ScaleY,
  ScaleZ,
  Active,
  Color,
  ColorA,
  RendererEnabled,
};

enum class KeyInterpolation { Linear, Constant };

struct AnimKey {
  float time = 0;
  std::array<float, 4> value{};  // one channel, or r, g, b, a for Color
  KeyInterpolation interpolation = KeyInterpolation::Linear;
};

struct AnimCurve {
  std::string path;
  AnimProperty property = AnimProperty::PositionX;
  std::vector<AnimKey> keys;  // sorted by time, at least one

  /// Value at time t: the first key's before it, the last key's after it.
  [[nodiscard]] std::array<float, 4> sample(float t) const;
};

struct AnimEvent {
  float time = 0;
  std::string method;  // a registered method of a component on the animator's object
  int arg = 0;
};

class AnimClip {
 public:
  std::string name;
  float length = 0;
  std::vector<AnimCurve> curves;
  std::vector<AnimEvent> events;  // sorted by time, stable

  /// Parses clip data; throws LoadError naming the file, the place and what was expected.
  static AnimClip parse(const nlohmann::json& j, const std::string& name);
  /// The clip at a resource path, loaded once; null (with an error line) when missing or broken.
  static std::shared_ptr<const AnimClip> load(std::string_view path);
};

struct AnimState {
  std::string name;
  bool loop = false;
  float speed = 1;
  std::string clip_path;  // the clip's resource path; empty for an inline clip

  /// The state's clip; one named by path is read on first use (a rider's controller names about
  /// a hundred clips and a run plays two or three). Null when missing or broken.
  [[nodiscard]] const AnimClip* clip() const;
  void set_clip(std::shared_ptr<const AnimClip> c) {
    clip_ = std::move(c);
    clip_read_ = true;
  }

 private:
  mutable std::shared_ptr<const AnimClip> clip_;
  mutable bool clip_read_ = false;
};

class AnimController {
 public:
  std::string name;
  std::string default_state;
  std::vector<AnimState> states;

  [[nodiscard]] const AnimState* find(std::string_view state) const;

  /// Parses controller data; the clips it names by path are read when first played, but a path
  /// with no file behind it is reported here. Throws LoadError.
  static AnimController parse(const nlohmann::json& j, const std::string& name);
  /// The controller at a resource path, loaded once; null (with an error line) on failure.
  static std::shared_ptr<const AnimController> load(std::string_view path);
  /// Starts reading and parsing the controller's file, then its default state's clip, on a
  /// worker unless it is loaded already, so that their loads (often in the same frame) find
  /// them parsed. Silent: errors are their loads'.
  static void read_ahead(std::string_view path);
};

/// Forgets every loaded clip and controller (tests, reloading edited files).
void clear_anim_cache();

}  // namespace bc
