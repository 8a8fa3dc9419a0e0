/*
 * Makes the UI components known to the type registry and reads the JSON forms of their special
 * field types. register_ui_types() ties each data name to a member pointer. The FieldCodec loaders
 * turn enumeration names into values through load_named(), and a button call into its parts key by
 * key. Input that does not match is reported through the LoadContext with a description of what
 * was expected.
 */
#include "engine/ui/register.h"

#include <cctype>

#include "engine/core/types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/renderer_view.h"
#include "engine/ui/focus.h"
#include "engine/ui/input_hint.h"
#include "engine/ui/fit_inside.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/key_shortcut.h"
#include "engine/ui/slider.h"
#include "engine/ui/tap_label.h"
#include "engine/ui/ui_rect.h"

namespace bc {
namespace {

// "MiddleCenter", "middle_center" and "middle center" are one name.
std::string fold(const std::string& s) {
  std::string out;
  // std::tolower needs a value in the range of unsigned char, hence the cast before the call.
  for (char c : s)
    if (c != '_' && c != ' ' && c != '-') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// Looks a JSON string up in a table of names, folding both sides, so "Middle Center" and
// "middle_center" both become "middlecenter" and match. `out` is written only on a match. N is
// deduced from the table, so a new row needs no count changed.
template <class E, size_t N>
void load_named(E& out, const nlohmann::json& j, LoadContext& ctx, const std::pair<const char*, E> (&names)[N]) {
  std::string expected;
  // Built before the checks because both failure messages list the accepted names, such as "rect",
  // "rounded_rect", "circle".
  for (const auto& [n, v] : names) expected += std::string(expected.empty() ? "" : ", ") + "\"" + n + "\"";
  // Tested before get<std::string>(), which would throw the JSON library's own type error on a
  // number or an object.
  if (!j.is_string()) ctx.fail("one of " + expected);
  std::string f = fold(j.get<std::string>());
  for (const auto& [n, v] : names)
    if (fold(n) == f) {
      out = v;
      return;
    }
  ctx.fail("one of " + expected + ", not \"" + j.get<std::string>() + "\"");
}

}  // namespace

// A shape can be chosen from data only if it has a row here, so a new enumerator needs one too.
// The same holds for the two tables below.
void FieldCodec<ImageShape>::load(ImageShape& out, const nlohmann::json& j, LoadContext& ctx) {
  static const std::pair<const char*, ImageShape> names[] = {
      {"rect", ImageShape::Rect}, {"rounded_rect", ImageShape::RoundedRect}, {"circle", ImageShape::Circle}};
  load_named(out, j, ctx, names);
}

void FieldCodec<FillMethod>::load(FillMethod& out, const nlohmann::json& j, LoadContext& ctx) {
  static const std::pair<const char*, FillMethod> names[] = {{"none", FillMethod::None},
                                                             {"horizontal", FillMethod::Horizontal},
                                                             {"vertical", FillMethod::Vertical},
                                                             {"radial", FillMethod::Radial}};
  load_named(out, j, ctx, names);
}

void FieldCodec<TextAnchor>::load(TextAnchor& out, const nlohmann::json& j, LoadContext& ctx) {
  using A = TextAnchor;
  // Each name is the vertical place followed by the horizontal one; the reverse, "left_upper",
  // folds to "leftupper" and matches no row.
  static const std::pair<const char*, A> names[] = {
      {"upper_left", A::UpperLeft},   {"upper_center", A::UpperCenter},   {"upper_right", A::UpperRight},
      {"middle_left", A::MiddleLeft}, {"middle_center", A::MiddleCenter}, {"middle_right", A::MiddleRight},
      {"lower_left", A::LowerLeft},   {"lower_center", A::LowerCenter},   {"lower_right", A::LowerRight}};
  load_named(out, j, ctx, names);
}

void FieldCodec<ButtonCall>::load(ButtonCall& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object())
    ctx.fail("a call {\"target\": \"#Path\", \"type\": \"ClassName\", \"method\": \"name\", \"arg\": 0}");
  // Walks the keys that are present instead of asking for the expected ones, so that a misspelled
  // key is reported and not silently ignored. A key left out leaves its member of `out` as it was.
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Lives for one iteration, covering both the loading of this key's value and the failure for
    // an unknown key.
    LoadContext::Scope s(ctx, it.key());
    if (it.key() == "target")
      FieldCodec<Ref<GameObject>>::load(out.target, it.value(), ctx);
    else if (it.key() == "type")
      FieldCodec<std::string>::load(out.type, it.value(), ctx);
    else if (it.key() == "method")
      FieldCodec<std::string>::load(out.method, it.value(), ctx);
    else if (it.key() == "arg")
      FieldCodec<int>::load(out.arg, it.value(), ctx);
    else
      ctx.fail("one of target, type, method, arg");
  }
  // Only the method is required. Testing after the loop catches a missing "method" and one given
  // as an empty string alike.
  if (out.method.empty()) ctx.fail("a call with a \"method\"");
}

void register_ui_types() {
  // Later calls return at once, so no type is added twice.
  static bool done = false;
  if (done) return;
  done = true;
  // The strings here and below are what scene files contain: the type name goes in "type" and the
  // field names are the keys beside it. Renaming a C++ member is harmless to scenes, but changing
  // a string breaks those that use it.
  types()
      .add<Canvas>("Canvas")
      .field("reference_resolution", &Canvas::reference_resolution)
      .field("match", &Canvas::match)
      .field("expand", &Canvas::expand)
      .field("sort_order", &Canvas::sort_order)
      .field("render_mode", &Canvas::render_mode)
      .field("plane_distance", &Canvas::plane_distance);
  // In data the member anchored_position is called "position".
  types()
      .add<UIRect>("UIRect")
      .field("anchor_min", &UIRect::anchor_min)
      .field("anchor_max", &UIRect::anchor_max)
      .field("pivot", &UIRect::pivot)
      .field("position", &UIRect::anchored_position)
      .field("size", &UIRect::size);
  // "shape" and "fill_method" are enumerations, read by the codecs above, as is "alignment" of
  // Text.
  types()
      .add<Image>("Image")
      .field("color", &Image::color)
      .field("raycast_target", &Image::raycast_target)
      .field("shape", &Image::shape)
      .field("sprite", &Image::sprite)
      .field("corner_radius", &Image::corner_radius)
      .field("fill_method", &Image::fill_method)
      .field("fill_amount", &Image::fill_amount)
      .field("fill_origin", &Image::fill_origin)
      .field("fill_clockwise", &Image::fill_clockwise);
  types()
      .add<Text>("Text")
      .field("color", &Text::color)
      .field("raycast_target", &Text::raycast_target)
      .field("text", &Text::text)
      .field("font_size", &Text::font_size)
      .field("alignment", &Text::alignment)
      .field("bold", &Text::bold)
      .field("rich_text", &Text::rich_text)
      .field("wrap", &Text::wrap)
      .field("best_fit", &Text::best_fit)
      .field("min_size", &Text::min_size)
      .field("max_size", &Text::max_size)
      .field("line_spacing", &Text::line_spacing)
      .field("shadow", &Text::shadow)
      .field("shadow_offset", &Text::shadow_offset);
  // Besides its fields, Button has click() registered by name, the only method this function adds.
  types()
      .add<Button>("Button")
      .field("on_click", &Button::on_click)
      .field("interactable", &Button::interactable)
      .field("target_graphic", &Button::target_graphic)
      .field("normal_color", &Button::normal_color)
      .field("pressed_color", &Button::pressed_color)
      .field("disabled_color", &Button::disabled_color)
      .method("click", &Button::click);
  types()
      .add<CanvasGroup>("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocks_raycasts", &CanvasGroup::blocks_raycasts)
      .field("ignore_parent_groups", &CanvasGroup::ignore_parent_groups);
  // Has no fields to set; naming the type in a scene is enough.
  types().add<UIBlocker>("UIBlocker");
  // raycast_target is left out, so data cannot change the false that the RendererView constructor
  // sets.
  types()
      .add<RendererView>("RendererView")
      .field("color", &RendererView::color)
      .field("source", &RendererView::source)
      .field("margin", &RendererView::margin);
  types().add<FocusScope>("FocusScope").field("first", &FocusScope::first).field("back", &FocusScope::back);
  types().add<FitInside>("FitInside").field("min_size", &FitInside::min_size);
  types()
      .add<GridLayout>("GridLayout")
      .field("cell", &GridLayout::cell)
      .field("spacing", &GridLayout::spacing)
      .field("max_columns", &GridLayout::max_columns);
  // The current value is not a field: a slider starts from the default in its class, and code
  // moves it with set_value().
  types()
      .add<Slider>("Slider")
      .field("min_value", &Slider::min_value)
      .field("max_value", &Slider::max_value)
      .field("step", &Slider::step)
      .field("fill", &Slider::fill)
      .field("handle", &Slider::handle);
  types().add<TapLabel>("TapLabel").field("label", &TapLabel::label);
  types().add<InputHint>("InputHint").field("key", &InputHint::key).field("pad", &InputHint::pad);
  // Both names are stored as plain strings and resolved in KeyShortcut::start(), so a wrong key
  // name is reported then and not while the scene loads.
  types()
      .add<KeyShortcut>("KeyShortcut")
      .field("key", &KeyShortcut::key)
      .field("pad", &KeyShortcut::pad)
      .field("hold", &KeyShortcut::hold);
}

}  // namespace bc
