/*
 * Reads animation clips and controllers from JSON, samples curves and caches loaded resources by
 * path. The parse functions walk the data under LoadContext scopes that name the place being read,
 * and ctx.fail leaves them at the first bad value. load_cached catches that, reports it and
 * remembers a null. Parsing sorts keys and events by time, and AnimCurve::sample depends on that
 * order. A state that names a clip file records its path, and the file is loaded at the first
 * AnimState::clip call.
 */
#include "engine/anim/anim_clip.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace bc {
namespace {

using nlohmann::json;
using namespace std::string_view_literals;

struct PropertyName {
  std::string_view name;
  AnimProperty property;
};
// Names are matched exactly. The error text in property() repeats this list, so change both
// together.
constexpr PropertyName kProperties[] = {
    {"position.x", AnimProperty::PositionX}, {"position.y", AnimProperty::PositionY},
    {"position.z", AnimProperty::PositionZ}, {"rotation.z", AnimProperty::RotationZ},
    {"scale", AnimProperty::Scale},          {"scale.x", AnimProperty::ScaleX},
    {"scale.y", AnimProperty::ScaleY},       {"scale.z", AnimProperty::ScaleZ},
    {"active", AnimProperty::Active},        {"color", AnimProperty::Color},
    {"color.a", AnimProperty::ColorA},       {"renderer.enabled", AnimProperty::RendererEnabled},
};

// Properties that are on or off. Their keys are forced to Constant, since a blend would give
// values between 0 and 1.
bool is_switch(AnimProperty p) { return p == AnimProperty::Active || p == AnimProperty::RendererEnabled; }

const json& member(const json& j, const char* key, LoadContext& ctx) {
  auto it = j.find(std::string_view(key));  // a view: the keys compared against need no length count each
  if (it == j.end()) {
    LoadContext::Scope s(ctx, key);
    ctx.fail("a value here");
  }
  return *it;
}

float number(const json& j, LoadContext& ctx) {
  auto v = json_float(j);
  if (!v) ctx.fail("a number within the range of a float");
  return *v;
}

KeyInterpolation interpolation(const json& j, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "linear") return KeyInterpolation::Linear;
    if (s == "constant") return KeyInterpolation::Constant;
  }
  ctx.fail("\"linear\" or \"constant\"");
}

AnimProperty property(const json& j, LoadContext& ctx) {
  if (j.is_string())
    for (const auto& p : kProperties)
      if (p.name == j.get_ref<const std::string&>()) return p.property;
  ctx.fail("a property: position.x|y|z, rotation.z, scale, scale.x|y|z, active, color, color.a, renderer.enabled");
}

// Only a colour fills all four slots. Other properties use v[0] and leave the rest 0, so sample
// can blend four numbers whatever the property is.
std::array<float, 4> key_value(const json& j, AnimProperty p, LoadContext& ctx) {
  std::array<float, 4> v{};
  if (p == AnimProperty::Color) {
    Color c;
    FieldCodec<Color>::load(c, j, ctx);
    v = {c.r, c.g, c.b, c.a};
  } else if (is_switch(p)) {
    // A switch may be written as true or false, stored as 1 or 0, or as a number, which is stored
    // unchanged.
    if (j.is_boolean())
      v[0] = j.get<bool>() ? 1.0f : 0.0f;
    else
      v[0] = number(j, ctx);
  } else {
    v[0] = number(j, ctx);
  }
  return v;
}

AnimCurve parse_curve(const json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail("a curve {\"path\", \"property\", \"keys\"}");
  AnimCurve c;
  if (auto it = j.find("path"sv); it != j.end()) {
    LoadContext::Scope s(ctx, "path");
    if (!it->is_string()) ctx.fail("a path of names \"a/b\" (\"\" for the animator's object)");
    c.path = it->get<std::string>();
  }
  {
    // Read before the keys, because the property decides how a key's value is read and whether it
    // may blend.
    LoadContext::Scope s(ctx, "property");
    c.property = property(member(j, "property", ctx), ctx);
  }
  // Applies to keys that give no interpolation of their own: in a "constant" curve, a key marked
  // "linear" still blends towards the next key.
  KeyInterpolation default_interp = KeyInterpolation::Linear;
  if (auto it = j.find("interpolation"sv); it != j.end()) {
    LoadContext::Scope s(ctx, "interpolation");
    default_interp = interpolation(*it, ctx);
  }
  LoadContext::Scope keys_scope(ctx, "keys");
  const json& keys = member(j, "keys", ctx);
  // sample and parse_clip use the first or last key without a check, so an empty curve must be
  // refused here.
  if (!keys.is_array() || keys.empty()) ctx.fail("an array of at least one key");
  c.keys.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    LoadContext::Scope s(ctx, LoadContext::Index{i});
    const json& k = keys[i];
    if (!k.is_object()) ctx.fail("a key {\"time\", \"value\"}");
    AnimKey key;
    {
      LoadContext::Scope t(ctx, "time");
      key.time = number(member(k, "time", ctx), ctx);
    }
    {
      LoadContext::Scope v(ctx, "value");
      key.value = key_value(member(k, "value", ctx), c.property, ctx);
    }
    key.interpolation = is_switch(c.property) ? KeyInterpolation::Constant : default_interp;
    // On a switch a key's own interpolation is neither used nor checked.
    if (auto it = k.find("interpolation"sv); it != k.end() && !is_switch(c.property)) {
      LoadContext::Scope t(ctx, "interpolation");
      key.interpolation = interpolation(*it, ctx);
    }
    c.keys.push_back(key);
  }
  // The stable sort keeps keys of equal time in file order, which lets two of them make a jump.
  // With keys at 0, 1, 1 and 2, sampling just before 1 blends towards the first key at 1, and
  // sampling at 1 returns the second.
  std::stable_sort(c.keys.begin(), c.keys.end(), [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
  return c;
}

AnimEvent parse_event(const json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail("an event {\"time\", \"method\", \"arg\"}");
  AnimEvent e;
  {
    LoadContext::Scope s(ctx, "time");
    e.time = number(member(j, "time", ctx), ctx);
  }
  {
    LoadContext::Scope s(ctx, "method");
    const json& m = member(j, "method", ctx);
    if (!m.is_string() || m.get<std::string>().empty()) ctx.fail("a method name");
    e.method = m.get<std::string>();
  }
  // Without "arg", e.arg keeps its initial value.
  if (auto it = j.find("arg"sv); it != j.end()) {
    LoadContext::Scope s(ctx, "arg");
    FieldCodec<int>::load(e.arg, *it, ctx);
  }
  return e;
}

AnimClip parse_clip(const json& j, const std::string& name, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail("a clip object {\"curves\", \"events\"}");
  AnimClip clip;
  clip.name = name;
  // Collects the latest key or event time as the default length. Curves ending at 0.5 and 0.8 with
  // an event at 1.2 give 1.2. Starting from 0 keeps the result from being negative when all times
  // are.
  float last = 0;
  if (auto it = j.find("curves"sv); it != j.end()) {
    LoadContext::Scope s(ctx, "curves");
    if (!it->is_array()) ctx.fail("an array of curves");
    for (size_t i = 0; i < it->size(); ++i) {
      LoadContext::Scope c(ctx, LoadContext::Index{i});
      clip.curves.push_back(parse_curve((*it)[i], ctx));
      // The keys are already sorted and not empty, so the last one has the curve's latest time.
      last = std::max(last, clip.curves.back().keys.back().time);
    }
  }
  if (auto it = j.find("events"sv); it != j.end()) {
    LoadContext::Scope s(ctx, "events");
    if (!it->is_array()) ctx.fail("an array of events");
    for (size_t i = 0; i < it->size(); ++i) {
      LoadContext::Scope c(ctx, LoadContext::Index{i});
      clip.events.push_back(parse_event((*it)[i], ctx));
      // Events are sorted only after this loop, so each one has to be compared.
      last = std::max(last, clip.events.back().time);
    }
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  }
  clip.length = last;
  // A given length replaces the derived one and may be shorter than the last key or event.
  if (auto it = j.find("length"sv); it != j.end()) {
    LoadContext::Scope s(ctx, "length");
    clip.length = number(*it, ctx);
    if (clip.length < 0) ctx.fail("a length of 0 seconds or more");
  }
  return clip;
}

// The one form used for cache keys and file lookups, so load and read_ahead agree on a resource's
// key.
std::string clean_path(std::string_view path) { return std::string(resources::strip_ref(path)); }

// Each T has its own map, created on first use, so a clip and a controller with the same path do
// not collide.
template <class T>
std::unordered_map<std::string, std::shared_ptr<const T>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<const T>> c;
  return c;
}

// Loads a resource once; a failure is remembered too, so its error line is written once.
template <class T>
std::shared_ptr<const T> load_cached(std::string_view ref, const char* what) {
  std::string path = clean_path(ref);
  auto& c = cache<T>();
  if (auto it = c.find(path); it != c.end()) return it->second;
  // Entered before loading, so a request for the same path made while this one is being parsed
  // gets null instead of recursing.
  c[path] = nullptr;
  // Stays null on every failing path below, and that null is what the cache then holds.
  std::shared_ptr<const T> out;
  if (!resources::find(path)) {
    log::error("anim: no ", what, " at \"", path, "\" under any resource root");
  } else if (auto j = resources::load_json(path, path)) {  // parsed once per process, or read ahead
    try {
      out = std::make_shared<const T>(T::parse(*j, path));
    } catch (const LoadError& e) {
      resources::report_broken(log::concat("anim: ", e.what()));
    } catch (const nlohmann::json::exception& e) {  // a reader that met a type it did not check for
      resources::report_broken(log::concat("anim: ", path, ": ", e.what()));
    }
  }
  c[path] = out;
  return out;
}

}  // namespace

// Outside the keyed range the nearest end's value is held. The curve must have at least one key.
std::array<float, 4> AnimCurve::sample(float t) const {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Last key at or before t.
  auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.time; });
  // Here t lies strictly between the first and last key times, so next is neither begin nor end
  // and both neighbours exist.
  const AnimKey& a = *(next - 1);
  const AnimKey& b = *next;
  // A constant key holds until the next key's time. The time test keeps the division below away
  // from a zero or negative span.
  if (a.interpolation == KeyInterpolation::Constant || b.time <= a.time) return a.value;
  // With keys of 10 at time 1 and 20 at time 3, t = 1.5 gives u = 0.25 and a value of 7.5 + 5 =
  // 12.5.
  float u = (t - a.time) / (b.time - a.time);
  std::array<float, 4> v{};
  // a·(1−u) + b·u gives each key's value exactly at its own time.
  for (size_t i = 0; i < v.size(); ++i) v[i] = a.value[i] * (1 - u) + b.value[i] * u;
  return v;
}

// Bad data leaves here as an exception, whereas load reports it and returns null.
AnimClip AnimClip::parse(const nlohmann::json& j, const std::string& name) {
  LoadContext ctx(name);
  return parse_clip(j, name, ctx);
}

std::shared_ptr<const AnimClip> AnimClip::load(std::string_view path) {
  return load_cached<AnimClip>(path, "animation clip");
}

const AnimClip* AnimState::clip() const {
  if (!clip_read_) {
    // Set before loading, so a failed load is not tried again by this state. The returned pointer
    // is owned by the state's clip_.
    clip_read_ = true;
    if (!clip_path.empty()) clip_ = AnimClip::load(clip_path);
  }
  return clip_.get();
}

// Returns a pointer into states, which is valid only until that vector changes. Parsing refuses
// duplicate names, so the first match is the only one there.
const AnimState* AnimController::find(std::string_view state) const {
  for (const auto& s : states)
    if (s.name == state) return &s;
  return nullptr;
}

AnimController AnimController::parse(const nlohmann::json& j, const std::string& name) {
  LoadContext ctx(name);
  if (!j.is_object()) ctx.fail("a controller object {\"default_state\", \"states\"}");
  AnimController out;
  out.name = name;
  resources::FileIndex files;                  // a rider's controller names about a hundred clips in one folder
  std::unordered_set<std::string_view> names;  // views of the data's own texts
  {
    LoadContext::Scope s(ctx, "states");
    const json& states = member(j, "states", ctx);
    if (!states.is_array()) ctx.fail("an array of states");
    out.states.reserve(states.size());
    for (size_t i = 0; i < states.size(); ++i) {
      LoadContext::Scope is(ctx, LoadContext::Index{i});
      const json& sj = states[i];
      if (!sj.is_object()) ctx.fail("a state {\"name\", \"clip\", \"loop\", \"speed\"}");
      AnimState st;
      {
        LoadContext::Scope n(ctx, "name");
        const json& nj = member(sj, "name", ctx);
        if (!nj.is_string() || nj.get_ref<const std::string&>().empty()) ctx.fail("a state name");
        st.name = nj.get<std::string>();
        // The view must be of the JSON's string, which stays in place. A view of st.name could
        // dangle once st is moved into the vector.
        if (!names.insert(nj.get_ref<const std::string&>()).second)
          ctx.fail("a state name not used before in this controller");
      }
      {
        LoadContext::Scope c(ctx, "clip");
        const json& cj = member(sj, "clip", ctx);
        if (cj.is_string()) {
          st.clip_path = clean_path(cj.get<std::string>());
          // A missing file is logged but does not fail the load, so the controller keeps its other
          // states.
          if (!files.exists(st.clip_path)) {
            log::error("anim: no animation clip at \"", st.clip_path, "\" under any resource root");
            st.set_clip(nullptr);
          }
        } else if (cj.is_object()) {
          // An inline clip is parsed at once with the same ctx, so an error in it fails the whole
          // controller and is located inside it. Its name joins controller and state, as in
          // "rider:idle".
          st.set_clip(std::make_shared<const AnimClip>(parse_clip(cj, name + ":" + st.name, ctx)));
        } else {
          ctx.fail("a clip resource path or an inline clip object");
        }
      }
      if (auto it = sj.find("loop"sv); it != sj.end()) {
        LoadContext::Scope l(ctx, "loop");
        FieldCodec<bool>::load(st.loop, *it, ctx);
      }
      if (auto it = sj.find("speed"sv); it != sj.end()) {
        LoadContext::Scope sp(ctx, "speed");
        st.speed = number(*it, ctx);
      }
      out.states.push_back(std::move(st));
    }
  }
  // Handled after the states, since the name must be one of theirs. Without this member the first
  // state is the default; a controller with no states may not name one.
  if (auto it = j.find("default_state"sv); it != j.end()) {
    LoadContext::Scope s(ctx, "default_state");
    if (!it->is_string() || !out.find(it->get<std::string>())) ctx.fail("the name of one of the states");
    out.default_state = it->get<std::string>();
  } else if (!out.states.empty()) {
    out.default_state = out.states.front().name;
  }
  return out;
}

std::shared_ptr<const AnimController> AnimController::load(std::string_view path) {
  return load_cached<AnimController>(path, "animator controller");
}

namespace {
// The clip file of a controller's default state (it plays first), from unchecked data: its
// own load judges the data.
void default_clip_file(const json& controller, std::vector<std::string>& out) {
  if (!controller.is_object()) return;
  auto states = controller.find("states"sv);
  if (states == controller.end() || !states->is_array() || states->empty()) return;
  // When no default is named, the first state is taken, matching the choice made by parse.
  auto wanted = controller.find("default_state"sv);
  for (const json& s : *states) {
    if (!s.is_object()) return;
    auto name = s.find("name"sv);
    // The test against end comes first because a state without a name has nothing to dereference.
    if (wanted != controller.end() && (name == s.end() || *name != *wanted)) continue;
    if (auto clip = s.find("clip"sv); clip != s.end() && clip->is_string())
      out.push_back(clean_path(clip->get<std::string>()));
    return;
  }
}
}  // namespace

void AnimController::read_ahead(std::string_view ref) {
  const std::string path = clean_path(ref);
  // A cached entry, even a remembered failure, means load will not read the file, so there is
  // nothing to prefetch.
  if (path.empty() || cache<AnimController>().count(path)) return;
  // The callback names the default state's clip file, so that it can be read ahead along with the
  // controller.
  resources::prefetch_json(path, default_clip_file);
}

// Also forgets remembered failures, so those paths are tried again at the next load. Clips and
// controllers still held through a shared_ptr elsewhere stay alive, and a state that has read its
// clip keeps it.
void clear_anim_cache() {
  cache<AnimClip>().clear();
  cache<AnimController>().clear();
}

}  // namespace bc
