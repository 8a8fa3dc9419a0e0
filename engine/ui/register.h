#pragma once
// Registers the UI components with their data fields, so scenes can define UI in JSON:
//   {"name": "EndPanel", "components": [
//      {"type": "UIRect", "anchor_min": [0.5, 0.5], "anchor_max": [0.5, 0.5], "size": [900, 700]},
//      {"type": "Image", "color": "#202830E0", "shape": "rounded_rect"}]}
// Call once per process, before loading scenes.

#include "engine/core/load_context.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace bc {

void register_ui_types();

// Enumerations are written by name in data: "rounded_rect", "radial", "middle_center".
template <>
struct FieldCodec<ImageShape> {
  static std::string type_name() { return "shape"; }
  static void load(ImageShape& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<FillMethod> {
  static std::string type_name() { return "fill method"; }
  static void load(FillMethod& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<TextAnchor> {
  static std::string type_name() { return "text alignment"; }
  static void load(TextAnchor& out, const nlohmann::json& j, LoadContext& ctx);
};
/// {"target": "#Path", "type": "ClassName", "method": "name", "arg": 3}
template <>
struct FieldCodec<ButtonCall> {
  static std::string type_name() { return "button call"; }
  static void load(ButtonCall& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace bc
