/*
 * Reads vectors, rotations, colours and template names from JSON, and does the LoadContext's part
 * of loading: naming places in error messages and binding references late. A codec that meets bad
 * input calls fail, which throws a LoadError with the file and the current place. References wait
 * in a queue for run_deferred, which works after the path has moved on, so each keeps a copy of
 * its steps.
 */
#include "engine/core/field_codec.h"

#include <algorithm>
#include <span>

namespace bc {

namespace {
// The steps as text: "a.b[2].c"; an owned step's text is the next of `owned`.
template <class Step>
std::string place_text(std::span<const Step> steps, const std::string* owned, size_t no_index) {
  std::string out;
  for (const auto& p : steps) {
    if (p.index != no_index) {
      out += "[" + std::to_string(p.index) + "]";
      continue;
    }
    // `owned` moves on only at owned steps, so it has to start at the text of the first owned step
    // in this span.
    const std::string_view name = p.owned ? std::string_view(*owned++) : p.name;
    // A name that itself begins with '[' is joined without a dot, like an index.
    if (!out.empty() && (name.empty() || name.front() != '[')) out += '.';
    out += name;
  }
  return out.empty() ? "(root)" : out;
}
}  // namespace

std::string LoadContext::where() const { return place_text(std::span<const Step>(path_), owned_.data(), kNoIndex); }

std::string LoadContext::kept_place(const Reference& r) const {
  return place_text(std::span<const Step>(kept_steps_).subspan(r.first_step, r.steps),
                    kept_owned_.data() + r.first_owned, kNoIndex);
}

void LoadContext::defer_reference(std::string_view path, void* target, Bind bind) {
  // The start offsets are read before the inserts below: with 3 steps kept already and a path of
  // 2, this reference covers steps 3 and 4. Offsets stay right when the vectors grow, where
  // pointers would not.
  references_.push_back({path, target, bind, kept_steps_.size(), path_.size(), kept_owned_.size()});
  kept_steps_.insert(kept_steps_.end(), path_.begin(), path_.end());
  kept_owned_.insert(kept_owned_.end(), owned_.begin(), owned_.end());
}

void LoadContext::fail(std::string_view expected) const {
  throw LoadError(file_ + ": " + where() + ": expected " + std::string(expected));
}

void LoadContext::run_deferred() {
  for (const Reference& r : references_) {
    // With no resolver set, a reference counts as not found.
    GameObject* o = resolve_path ? resolve_path(r.path) : nullptr;
    if (!o) throw LoadError(file_ + ": " + kept_place(r) + ": no object at \"#" + std::string(r.path) + "\"");
    if (!r.bind(r.target, *o))
      throw LoadError(file_ + ": " + kept_place(r) + ": object \"#" + std::string(r.path) +
                      "\" has no component of the expected type");
  }
  references_.clear();
  kept_steps_.clear();
  kept_owned_.clear();
}

GameObject* LoadContext::object_at(const nlohmann::json& j) {
  const std::string* text = j.is_string() ? &j.get_ref<const std::string&>() : nullptr;
  if (!text || text->empty() || (*text)[0] != '#') fail("a reference \"#Path/To/Object\"");
  // Looked up at once, unlike a deferred reference, so the object must already be reachable.
  GameObject* o = resolve_path ? resolve_path(std::string_view(*text).substr(1)) : nullptr;
  if (!o) fail("an object at \"" + *text + "\"");
  return o;
}

namespace {
float num(const nlohmann::json& j, LoadContext& ctx) {
  auto v = json_float(j);
  // json_float gives nothing for a non-number as well, so both cases end in this message.
  if (!v) ctx.fail("a number within the range of a float");
  return *v;
}
}  // namespace

void FieldCodec<Vec2>::load(Vec2& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_array() && j.size() == 2)
    out = {num(j[0], ctx), num(j[1], ctx)};
  else if (j.is_object() && j.contains("x") && j.contains("y"))
    out = {num(j["x"], ctx), num(j["y"], ctx)};
  else
    ctx.fail("[x, y]");
}

void FieldCodec<Vec3>::load(Vec3& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_array() && (j.size() == 2 || j.size() == 3))
    out = {num(j[0], ctx), num(j[1], ctx), j.size() == 3 ? num(j[2], ctx) : 0.0f};
  else if (j.is_object() && j.contains("x") && j.contains("y"))
    out = {num(j["x"], ctx), num(j["y"], ctx), j.contains("z") ? num(j["z"], ctx) : 0.0f};
  else
    ctx.fail("[x, y] or [x, y, z]");
}

void FieldCodec<Quat>::load(Quat& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_number())
    out = Quat::from_z_deg(num(j, ctx));
  else if (j.is_array() && j.size() == 3)
    out = Quat::euler(num(j[0], ctx), num(j[1], ctx), num(j[2], ctx));
  else
    ctx.fail("degrees about z, or Euler degrees [x, y, z]");
}

void FieldCodec<Color>::load(Color& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f', so either case passes.
    auto is_hex = [](char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
    bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), is_hex);
    if (!hex) ctx.fail("a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };  // checked hex above
    // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 as there is no fourth
    // pair.
    auto byte = [&](size_t at) { return static_cast<float>(digit(s[at]) * 16 + digit(s[at + 1])) / 255.0f; };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    out = {num(j[0], ctx), num(j[1], ctx), num(j[2], ctx), j.size() == 4 ? num(j[3], ctx) : 1.0f};
  } else {
    ctx.fail("a colour \"#RRGGBB\" or [r, g, b, a]");
  }
}

void FieldCodec<TemplateRef>::load(TemplateRef& out, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = {};
    return;
  }
  const std::string* text = j.is_string() ? &j.get_ref<const std::string&>() : nullptr;
  if (!text || text->size() < 2 || (*text)[0] != '@') ctx.fail("a template reference \"@templates/...\" or null");
  // Drops the '@' and keeps the rest as text; nothing is looked up here. A lone "@" was refused
  // above, so at least one character remains.
  out.path.assign(*text, 1);
}

}  // namespace bc
