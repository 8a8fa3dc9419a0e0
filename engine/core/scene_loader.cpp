// Building objects from scene and template data, and scene switching.
#include <algorithm>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scheduler.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace bc {

using nlohmann::json;
using namespace std::string_view_literals;  // key tests as views: a length check before any compare

// State for building the objects of one file. Builders live on the stack of the calls that use
// them and are linked through outer, so the chain from a builder outwards is the list of files now
// being built; template_cycle and file_chain walk it. depth starts from the outer builder's value,
// so the nesting limit counts across files and not afresh in each.
class ObjectBuilder {
 public:
  ObjectBuilder(World& w, std::string file, const ObjectBuilder* outer_builder = nullptr)
      : world(w), ctx(std::move(file)), outer(outer_builder), depth(outer_builder ? outer_builder->depth : 0) {}
  World& world;
  LoadContext ctx;
  std::vector<GameObject*> roots;  // in scenes, "#a/b": a names one of these
  const ObjectBuilder* outer;      // the file whose template reference led here
  int depth;                       // objects nested so far, across template files
};

namespace {

// Deep enough for any real rig; shallow enough that the recursion never nears the stack's end.
constexpr int kMaxObjectDepth = 64;

// The file behind a resource path, for messages; the path itself when none is found.
std::string file_name_of(const std::string& resource) {
  auto f = resources::find(resource);
  return f ? f->string() : resource + ".json";
}

// "a.json -> b.json -> a.json" when `path` is already being built further out, else empty.
std::string template_cycle(const ObjectBuilder& b, const std::string& path) {
  // The chain runs from the innermost file outwards, so the loop below walks back from the hit to
  // print the outermost first. When a.json leads to b.json and that asks for a.json again, chain
  // is {b, a}, the hit is a, and the text is "a.json -> b.json -> " plus the closing a.json.
  std::vector<const ObjectBuilder*> chain;
  for (const ObjectBuilder* o = &b; o; o = o->outer) chain.push_back(o);
  auto hit = std::find_if(chain.begin(), chain.end(), [&](const ObjectBuilder* o) { return o->ctx.file() == path; });
  if (hit == chain.end()) return {};
  std::string out;
  for (auto it = hit + 1; it != chain.begin();) {
    --it;
    out += file_name_of((*it)->ctx.file()) + " -> ";
  }
  return out + file_name_of(path);
}

// The files from the outermost down to `b`, for a message about how deep the nesting went.
std::string file_chain(const ObjectBuilder& b) {
  std::vector<std::string> names;
  for (const ObjectBuilder* o = &b; o; o = o->outer) names.push_back(o->ctx.file());
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? "" : " -> ") + *it;
  return out;
}

// Counts one level for as long as an object is being built. The destructor takes it back on a
// thrown LoadError as well as on return, so siblings start from the same depth.
struct DepthStep {
  int& depth;
  explicit DepthStep(int& d) : depth(d) { ++depth; }
  ~DepthStep() { --depth; }
};

}  // namespace

namespace {

// The members of an object's description, found in one pass over it; an unknown key fails
// where it stands.
struct ObjectKeys {
  // Null means the key is absent; a key written with the JSON value null still gives a pointer.
  // The pointers lead into the parsed description and must not outlive it.
  const json* name = nullptr;
  const json* tag = nullptr;
  const json* layer = nullptr;
  const json* active = nullptr;
  const json* transform = nullptr;
  const json* components = nullptr;
  const json* children = nullptr;
  const json* templ = nullptr;
  const json* set = nullptr;
};

// The caller must have checked that j is an object, since get_ref throws on another type. A
// "comment" key is accepted and dropped.
ObjectKeys object_keys(const json& j, LoadContext& ctx) {
  ObjectKeys k;
  for (const auto& [key, value] : j.get_ref<const json::object_t&>()) {
    const json* v = &value;
    if (key == "name"sv)
      k.name = v;
    else if (key == "tag"sv)
      k.tag = v;
    else if (key == "layer"sv)
      k.layer = v;
    else if (key == "active"sv)
      k.active = v;
    else if (key == "transform"sv)
      k.transform = v;
    else if (key == "components"sv)
      k.components = v;
    else if (key == "children"sv)
      k.children = v;
    else if (key == "template"sv)
      k.templ = v;
    else if (key == "set"sv)
      k.set = v;
    else if (key != "comment"sv) {
      LoadContext::Scope s(ctx, key);
      ctx.fail("one of the object keys (name, tag, layer, active, transform, components, children, template, set)");
    }
  }
  return k;
}

// Sets only the parts that are named; on a template instance the others keep what the template
// gave them.
void apply_transform(GameObject& o, const json& t, LoadContext& ctx) {
  LoadContext::Scope s(ctx, "transform");
  if (!t.is_object()) ctx.fail("an object {position, rotation, scale}");
  // Found in one pass; applied in this order whatever the order of the keys.
  const json* position = nullptr;
  const json* rotation = nullptr;
  const json* scale = nullptr;
  for (const auto& [key, value] : t.get_ref<const json::object_t&>()) {
    if (key == "position"sv)
      position = &value;
    else if (key == "rotation"sv)
      rotation = &value;
    else if (key == "scale"sv)
      scale = &value;
  }
  Transform& tr = o.transform();
  if (position) {
    LoadContext::Scope p(ctx, "position");
    Vec3 v;
    FieldCodec<Vec3>::load(v, *position, ctx);
    tr.set_local_position(v);
  }
  if (rotation) {
    LoadContext::Scope p(ctx, "rotation");
    Quat q;
    FieldCodec<Quat>::load(q, *rotation, ctx);
    tr.set_local_rotation(q);
  }
  if (scale) {
    LoadContext::Scope p(ctx, "scale");
    const json& sc = *scale;
    // A single number scales all axes alike: 2 gives {2, 2, 2}.
    if (sc.is_number()) {
      float f = 1;
      FieldCodec<float>::load(f, sc, ctx);
      tr.set_local_scale({f, f, f});
    } else {
      Vec3 v;
      FieldCodec<Vec3>::load(v, sc, ctx);
      // Two numbers leave the depth unscaled: [2, 3] becomes (2, 3, 1).
      if (sc.is_array() && sc.size() == 2) v.z = 1;
      tr.set_local_scale(v);
    }
  }
}

// Serves both a component's own description and the overrides under "set". The JSON library keeps
// object keys sorted, so fields load in alphabetical order and not as written in the file.
void apply_fields(Component& c, const TypeInfo& type, const json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail("an object of fields {\"name\": value, ...}");
  for (const auto& [key, value] : j.get_ref<const json::object_t&>()) {
    if (key == "type"sv) continue;
    LoadContext::Scope s(ctx, key);
    // Handled ahead of the field lookup, so it works for a type that registers no such field.
    if (key == "enabled"sv) {
      bool e = true;
      FieldCodec<bool>::load(e, value, ctx);
      c.set_enabled(e);
      continue;
    }
    const FieldInfo* f = type.find_field(key);
    if (!f) ctx.fail("a field of " + type.name);
    // The handlers in build_objects and build_template catch LoadError alone. A JSON exception let
    // through here would pass them by, and building_ would stay raised.
    try {
      f->load(c, value, ctx);
    } catch (const json::exception& e) {  // a field reader that met a type it did not check for
      ctx.fail("a " + f->type_name + " (" + e.what() + ")");
    }
  }
}

void build_component(GameObject& o, const json& j, LoadContext& ctx) {
  const auto type_at = j.is_object() ? j.find("type"sv) : j.end();
  if (!j.is_object() || type_at == j.end() || !type_at->is_string())
    ctx.fail("a component {\"type\": \"ClassName\", ...}");
  const std::string& type_name = type_at->get_ref<const std::string&>();
  const TypeInfo* type = types().find(type_name);
  if (!type) {
    LoadContext::Scope s(ctx, "type");
    ctx.fail("a registered component type, not \"" + type_name + "\"");
  }
  if (!type->create) ctx.fail("a component type that can be made from data: " + type_name);
  // The component is attached before its fields load, and loaded runs once they are in. Later
  // components, the object's children and the file's deferred work are still to come at that
  // point; fields changed by a "set" entry also come later and do not call loaded again.
  Component* c = o.add_component(type->create(), *type);
  apply_fields(*c, *type, j, ctx);
  if (type->loaded) type->loaded(*c);
}

// Takes an index or a name. Both ends of 0..31 are valid, so 32 fails, as does a number for which
// json_integer_as gives no value.
void set_layer(GameObject& o, const json& j, LoadContext& ctx) {
  LoadContext::Scope s(ctx, "layer");
  if (j.is_number()) {
    auto l = json_integer_as<int>(j);
    if (!l || *l < 0 || *l > 31) ctx.fail("a layer index from 0 to 31");
    o.layer = *l;
  } else if (j.is_string()) {
    int l = layers::index_of(j.get_ref<const std::string&>());
    if (l < 0) ctx.fail("a known layer name, not \"" + j.get<std::string>() + "\"");
    o.layer = l;
  } else
    ctx.fail("a layer name or index");
}

}  // namespace

// Builds one object and all below it, adding the object to made ahead of its descendants; callers
// rely on this to find it in the first slot added. Keys apply in a fixed order, whatever their
// order in the file: the template or a new object first, then name, tag, layer, active and
// transform, then components, children and last the overrides. A failed check leaves through
// ctx.fail, and the code after it counts on that call not returning.
void World::build_object_into(const json& j, GameObject* parent, ObjectBuilder& b, std::vector<GameObject*>& made) {
  LoadContext& ctx = b.ctx;
  // A root object is level 1, and level 64 is the last that passes. A template reference takes two
  // levels, one for the object that holds it and one for the template's root.
  DepthStep step(b.depth);
  if (b.depth > kMaxObjectDepth)
    ctx.fail("objects nested at most " + std::to_string(kMaxObjectDepth) + " deep (through " + file_chain(b) + ")");
  if (!j.is_object()) ctx.fail("an object {\"name\": ..., \"components\": [...], \"children\": [...]}");
  const ObjectKeys k = object_keys(j, ctx);

  GameObject* o = nullptr;
  if (k.templ) {
    LoadContext::Scope s(ctx, "template");
    TemplateRef ref;
    FieldCodec<TemplateRef>::load(ref, *k.templ, ctx);
    // Checked before anything of the template is built; otherwise the recursion would run on to
    // the depth limit and the message would not point out the loop.
    if (std::string cycle = template_cycle(b, ref.path); !cycle.empty())
      ctx.fail("a template that does not include itself, not the cycle " + cycle);
    const json* data = template_data(ref.path);
    if (!data) ctx.fail("an existing, well-formed template \"@" + ref.path + "\"");
    ObjectBuilder inner(*this, ref.path, &b);
    std::vector<GameObject*> inner_made;
    // The template's root becomes this object itself: it hangs directly under parent, with no
    // holder object between, and the keys handled below are applied to it.
    build_object_into(*data, parent, inner, inner_made);
    o = inner_made.front();
    inner.roots = {o};
    // Paths inside a template start at its root and leave out the root's name, unlike in a scene,
    // where the first part names a root object.
    inner.ctx.resolve_path = [o](std::string_view p) -> GameObject* {
      if (p.empty()) return o;
      Transform* t = o->transform().find(p);
      return t ? &t->game_object() : nullptr;
    };
    // Run before the other keys of the reference are applied, so the template's paths are looked
    // up in the template as its own file describes it. Children added by the instance cannot
    // change what they find.
    inner.ctx.run_deferred();
    made.insert(made.end(), inner_made.begin(), inner_made.end());
  } else {
    std::string name = "GameObject";
    if (k.name) {
      LoadContext::Scope s(ctx, "name");
      FieldCodec<std::string>::load(name, *k.name, ctx);
    }
    o = create_object(std::move(name), parent ? &parent->transform() : nullptr);
    o->ever_active_ = false;
    made.push_back(o);
  }
  // A new object took its name on creation; only an instance still has to be renamed.
  if (k.templ && k.name) {
    LoadContext::Scope s(ctx, "name");
    FieldCodec<std::string>::load(o->name, *k.name, ctx);
  }
  if (k.tag) {
    LoadContext::Scope s(ctx, "tag");
    FieldCodec<std::string>::load(o->tag, *k.tag, ctx);
  }
  if (k.layer) set_layer(*o, *k.layer, ctx);
  if (k.active) {
    LoadContext::Scope s(ctx, "active");
    bool a = true;
    FieldCodec<bool>::load(a, *k.active, ctx);
    // Only the flag is set here. build_objects and build_template call activate_tree once
    // everything is built.
    o->active_self_ = a;
  }
  if (k.transform) apply_transform(*o, *k.transform, ctx);
  if (k.components) {
    LoadContext::Scope s(ctx, "components");
    if (!k.components->is_array()) ctx.fail("an array of components");
    const json& comps = *k.components;
    // New components join those the template brought along: with 2 there and 3 here, room is made
    // for 5.
    o->components_.reserve(o->components_.size() + comps.size());
    for (size_t i = 0; i < comps.size(); ++i) {
      LoadContext::Scope si(ctx, LoadContext::Index{i});
      build_component(*o, comps[i], ctx);
    }
  }
  if (k.children) {
    LoadContext::Scope s(ctx, "children");
    if (!k.children->is_array()) ctx.fail("an array of objects");
    const json& kids = *k.children;
    o->transform_.children_.reserve(o->transform_.children_.size() + kids.size());
    for (size_t i = 0; i < kids.size(); ++i) {
      LoadContext::Scope si(ctx, LoadContext::Index{i});
      // Children go through the same builder and so share its context and depth; only a template
      // reference opens a new one.
      build_object_into(kids[i], o, b, made);
    }
  }
  // Overrides come last so that a path can reach the template's objects as well as the children
  // just added. They load through this file's context, so work they defer runs with this file's
  // paths and not the template's.
  if (k.set) {
    // Field overrides on an instance: [{"path": "Child/Sub", "type": "X", "fields": {...}}]
    LoadContext::Scope s(ctx, "set");
    const json& sets = *k.set;
    if (!sets.is_array()) ctx.fail("an array of {path, type, fields}");
    for (size_t i = 0; i < sets.size(); ++i) {
      LoadContext::Scope si(ctx, LoadContext::Index{i});
      const json& e = sets[i];
      // The const operator[] is undefined for a missing key, so contains has to come first.
      if (!e.is_object() || !e.contains("type") || !e["type"].is_string() || !e.contains("fields"))
        ctx.fail("{\"path\": ..., \"type\": ..., \"fields\": {...}}");
      std::string path;
      if (e.contains("path")) {
        LoadContext::Scope sp(ctx, "path");
        FieldCodec<std::string>::load(path, e["path"], ctx);
      }
      Transform* t = path.empty() ? &o->transform() : o->transform().find(path);
      if (!t) ctx.fail("a child at \"" + path + "\"");
      const TypeInfo* type = types().find(e["type"].get<std::string>());
      if (!type) ctx.fail("a registered component type, not \"" + e["type"].get<std::string>() + "\"");
      // The type must match exactly. The loop does not stop at a hit, so with two components of
      // the type on one object the later one gets the fields.
      Component* target = nullptr;
      for (const auto& c : t->game_object().components())
        if (c->type_info() == type) target = c.get();
      if (!target) ctx.fail("a " + type->name + " on \"" + path + "\"");
      LoadContext::Scope sf(ctx, "fields");
      apply_fields(*target, *type, e["fields"], ctx);
    }
  }
}

// Works in three phases: all objects, then the deferred work, which can thus refer to objects that
// stand later in the file, then activation. An empty result means either a scene without objects
// or a failure that has been reported; activate_scene_data tells the two apart.
std::vector<GameObject*> World::build_objects(const json& scene, const std::string& file_name) {
  ObjectBuilder b(*this, file_name);
  std::vector<GameObject*> made;
  // Lowered again on success and on a LoadError, before objects are activated or destroyed.
  ++building_;
  try {
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
      b.ctx.fail("a scene {\"objects\": [...]}");
    const json& objs = scene["objects"];
    LoadContext::Scope s(b.ctx, "objects");
    for (size_t i = 0; i < objs.size(); ++i) {
      LoadContext::Scope si(b.ctx, LoadContext::Index{i});
      // made also holds descendants, so the root is the first entry added by this call. If the
      // first object brings two children, made has 3 entries and the second root is made[3].
      size_t before = made.size();
      build_object_into(objs[i], nullptr, b, made);
      b.roots.push_back(made[before]);
    }
    // For "a/b", first is "a" and the rest is "b". Roots may share a name: one without a matching
    // child is passed over for the next of that name, while a bare name gives the first in file
    // order.
    b.ctx.resolve_path = [&b](std::string_view p) -> GameObject* {
      auto slash = p.find('/');
      std::string_view first = p.substr(0, slash);
      for (GameObject* r : b.roots) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().find(p.substr(slash + 1))) return &t->game_object();
      }
      return nullptr;
    };
    b.ctx.run_deferred();
  } catch (const LoadError& e) {
    --building_;
    resources::report_broken(e.what());
    for (GameObject* o : made) destroy(o);
    free_destroyed();
    return {};
  }
  --building_;
  std::vector<GameObject*> roots = b.roots;
  for (GameObject* r : roots) activate_tree(*r);
  return roots;
}

// The pointer leads into the cached value and stays good while the cache holds it, even when
// nested templates add more entries. A failed load is not kept, so the next call tries again.
const json* World::template_data(const std::string& path) {
  // Within one World a template is read once; across Worlds the process's cache keeps the
  // parsed value while the file's text stays the same.
  auto it = template_cache_.find(path);
  if (it != template_cache_.end()) return it->second.get();
  auto j = resources::load_json(path, path);
  if (!j) return nullptr;
  auto [ins, _] = template_cache_.emplace(path, std::move(j));
  return ins->second.get();
}

GameObject* World::instantiate(const TemplateRef& t, Transform* parent) {
  return build_template(t, parent, nullptr, nullptr);
}

GameObject* World::instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Transform* parent) {
  return build_template(t, parent, &position, &rotation);
}

// position and rotation may each be null, and then the value from the template's file stands.
// Deferred work runs before activate_tree, so code run on activation finds the references already
// resolved.
GameObject* World::build_template(const TemplateRef& t, Transform* parent, const Vec3* position, const Quat* rotation) {
  const json* data = template_data(t.path);
  if (!data) {
    log::error("instantiate: no usable template \"@", t.path, "\"");
    return nullptr;
  }
  ObjectBuilder b(*this, t.path);
  std::vector<GameObject*> made;
  ++building_;
  GameObject* root = nullptr;
  try {
    build_object_into(*data, parent ? &parent->game_object() : nullptr, b, made);
    root = made.front();
    // The pose is set before creation runs, so creation callbacks see it.
    if (position) root->transform().set_position(*position);
    if (rotation) root->transform().set_rotation(*rotation);
    b.ctx.resolve_path = [root](std::string_view p) -> GameObject* {
      if (p.empty()) return root;
      Transform* tr = root->transform().find(p);
      return tr ? &tr->game_object() : nullptr;
    };
    b.ctx.run_deferred();
  } catch (const LoadError& e) {
    --building_;
    resources::report_broken(log::concat("instantiate: ", e.what()));
    for (GameObject* o : made) destroy(o);
    free_destroyed();
    return nullptr;
  }
  --building_;
  activate_tree(*root);
  return root;
}

// --- Scenes --------------------------------------------------------------------------------

const std::vector<std::string>& World::build_order() {
  // An empty list counts as not read yet, so after a missing or malformed file the next call tries
  // again and logs again.
  if (build_order_.empty()) {
    if (auto text = resources::load_text("scenes/build_order")) {
      // With exceptions switched off, malformed text yields a discarded value, which is not an
      // object and so ends in the error line below.
      json j = json::parse(*text, nullptr, false);
      if (j.is_object() && j.contains("scenes") && j["scenes"].is_array()) {
        // Entries that are not strings are skipped and later scenes move up: ["a", 5, "b"] gives b
        // the index 1.
        for (const auto& s : j["scenes"])
          if (s.is_string()) build_order_.push_back(s.get<std::string>());
      } else {
        log::error("load: scenes/build_order.json: expected {\"scenes\": [\"name\", ...]}");
      }
    }
  }
  return build_order_;
}

std::string World::scene_for_index(int index) {
  const auto& order = build_order();
  if (index < 0 || index >= static_cast<int>(order.size())) {
    // The size is cast before 1 is taken off: an empty list prints -1, where unsigned arithmetic
    // would wrap.
    log::error("load_scene: build index ", index, " is outside 0..", static_cast<int>(order.size()) - 1);
    return {};
  }
  return order[static_cast<size_t>(index)];
}

// Being const, it cannot read the list itself and sees only what build_order has loaded, which is
// why activate_scene_data calls that. Gives -1 for a scene that is not listed.
int World::scene_build_index() const {
  auto it = std::find(build_order_.begin(), build_order_.end(), scene_name_);
  return it == build_order_.end() ? -1 : static_cast<int>(it - build_order_.begin());
}

// Only notes the name; nothing is read or unloaded here. A second call before the note is acted on
// replaces the first.
void World::load_scene(std::string_view name) { pending_scene_ = std::string(name); }

void World::load_scene(int build_index) {
  std::string name = scene_for_index(build_index);
  if (!name.empty()) load_scene(name);
}

std::shared_ptr<const json> World::read_scene(const std::string& name) {
  return resources::load_json("scenes/" + name, "scenes/" + name + ".json");
}

// The file is read and parsed before this returns, but no objects are built, so progress stops at
// 0.9. A failed read gives progress 0 and sets no parsed scene. The World owns the result: the
// next call frees it, and a pointer kept from before must not be used.
AsyncLoad* World::load_scene_async(std::string_view name) {
  async_load_ = std::make_unique<AsyncLoad>();
  async_load_->scene_ = std::string(name);
  auto scene = read_scene(async_load_->scene_);
  if (!scene) {
    async_load_->progress_ = 0;
    return async_load_.get();
  }
  async_load_->parsed_ = std::move(scene);
  async_load_->progress_ = 0.9f;
  return async_load_.get();
}

AsyncLoad* World::load_scene_async(int build_index) { return load_scene_async(scene_for_index(build_index)); }

// Only roots are tested: the flag is not looked at further down the tree.
void World::unload_scene() {
  for (GameObject* r : roots())
    if (!r->persistent_) destroy(r);
  free_destroyed();
}

bool World::activate_scene_data(const json& scene, const std::string& name) {
  // Set before building, so that code run by the build or by activation sees the new scene's name.
  scene_name_ = name;
  (void)build_order();
  auto roots = build_objects(scene, "scenes/" + name + ".json");
  // No roots is the right result for an empty objects array; otherwise it means that build_objects
  // failed.
  bool empty_scene = scene.is_object() && scene.contains("objects") && scene["objects"].empty();
  if (roots.empty() && !empty_scene) return false;
  log::info("scene: \"", name, "\" loaded (", roots.size(), " root objects)");
  return true;
}

// The file is parsed before the old scene goes, so a missing or malformed one leaves that scene in
// place. False may also come from a failed build, when the old scene is already unloaded.
bool World::load_scene_now(std::string_view name) {
  auto data = read_scene(std::string(name));
  if (!data) return false;
  unload_scene();
  return activate_scene_data(*data, std::string(name));
}

}  // namespace bc
