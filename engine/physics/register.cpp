// Data fields of the physics components, as scenes and templates write them.
#include "engine/physics/register.h"

#include <string>

#include "engine/core/types.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace bc {

/// A joint setting loads as its value. (A reference is resolved once its file is built, still
/// before the joint's object is activated and the joint joins a world.)
template <class T>
struct FieldCodec<JointSetting<T>> {
  static std::string type_name() { return FieldCodec<T>::type_name(); }
  // Reads straight into the wrapped value with the codec of T, so a setting accepts the same JSON
  // as a plain T and reports the same type name.
  static void load(JointSetting<T>& out, const nlohmann::json& j, LoadContext& ctx) {
    FieldCodec<T>::load(out.loaded_value(), j, ctx);
  }
};

namespace {
// Callers pass the field's present value as the fallback, so an object that gives some keys leaves
// the other fields as they were: {"friction": 0.2} keeps the bounciness. A missing key is no error
// here.
float number_at(const nlohmann::json& j, const char* key, float fallback, LoadContext& ctx) {
  if (!j.contains(key)) return fallback;
  LoadContext::Scope s(ctx, key);
  float v = fallback;
  FieldCodec<float>::load(v, j[key], ctx);
  return v;
}
// The same rule as number_at for a boolean: absent means unchanged.
bool flag_at(const nlohmann::json& j, const char* key, bool fallback, LoadContext& ctx) {
  if (!j.contains(key)) return fallback;
  LoadContext::Scope s(ctx, key);
  bool v = fallback;
  FieldCodec<bool>::load(v, j[key], ctx);
  return v;
}
// Runs before the values are read, because number_at and flag_at look up only the keys they know.
// Without this check a misspelt key would be ignored and its field would quietly keep the old
// value.
void only_keys(const nlohmann::json& j, std::initializer_list<const char*> keys, const char* what, LoadContext& ctx) {
  // The same text serves a value of the wrong shape and, with a prefix, an unknown key: "one of
  // the keys of a material {friction, bounciness}".
  if (!j.is_object()) ctx.fail(what);
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) {
      LoadContext::Scope s(ctx, it.key());
      ctx.fail(std::string("one of the keys of ") + what);
    }
  }
}
}  // namespace

/// "freeze": a bit mask, "planar", "none", or a list of "position_x" ... "rotation_z".
template <>
struct FieldCodec<Freeze> {
  static std::string type_name() { return "freeze"; }
  // Each accepted form replaces the whole mask; nothing is added to the bits already in out.
  static void load(Freeze& out, const nlohmann::json& j, LoadContext& ctx) {
    // A number with a decimal point, such as 112.0, is not an integer to the JSON library and
    // falls through to the array check, which fails.
    if (j.is_number_integer()) {
      auto bits = json_integer_as<uint32_t>(j);
      // The next line reads bits without another test, so it depends on ctx.fail not returning.
      if (!bits) ctx.fail("a freeze bit mask from 0 to " + std::to_string(Freeze::kAll));
      // kAll is 126, so bits outside the six axes are dropped: 127 loads as 126 and 1 as 0.
      out.bits = *bits & Freeze::kAll;
      return;
    }
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      if (s == "planar")
        out.bits = Freeze::kPlanar;
      else if (s == "none")
        out.bits = Freeze::kNone;
      else if (s == "all")
        out.bits = Freeze::kAll;
      else
        ctx.fail("\"planar\", \"none\", \"all\" or a list of axes");
      return;
    }
    if (!j.is_array()) ctx.fail("a freeze mask: \"planar\", \"none\", \"all\" or a list of axes");
    static const std::pair<const char*, uint32_t> names[] = {
        {"position_x", Freeze::kPositionX}, {"position_y", Freeze::kPositionY}, {"position_z", Freeze::kPositionZ},
        {"rotation_x", Freeze::kRotationX}, {"rotation_y", Freeze::kRotationY}, {"rotation_z", Freeze::kRotationZ}};
    // The list starts from nothing, not from the planar default. ["rotation_z"] alone gives 64,
    // which leaves z motion free and makes planar() false; the planar set written out is
    // position_z, rotation_x and rotation_y, 8 + 16 + 32 = 56. An empty list means no freezing,
    // and a repeated name changes nothing.
    out.bits = 0;
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::Scope s(ctx, LoadContext::Index{i});
      bool found = false;
      // get_ref throws on a value that is not a string, so the type is tested first and other
      // types end in the failure below.
      if (j[i].is_string())
        for (const auto& [n, bit] : names)
          if (j[i].get_ref<const std::string&>() == n) {
            out.bits |= bit;
            found = true;
          }
      if (!found) ctx.fail("one of position_x, position_y, position_z, rotation_x, rotation_y, rotation_z");
    }
  }
};

/// "centre_of_mass": [x, y(, z)] sets the override; null clears it.
template <>
struct FieldCodec<CentreOfMass> {
  static std::string type_name() { return "vec3 or null"; }
  static void load(CentreOfMass& out, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      out = {};
      return;
    }
    // The flag is what makes the vector count, so [0, 0, 0] is a real override at the object's
    // origin and differs from null.
    out.overridden = true;
    FieldCodec<Vec3>::load(out.local, j, ctx);
  }
};

// Both keys are optional, and an empty object changes nothing.
template <>
struct FieldCodec<PhysicMaterial> {
  static std::string type_name() { return "material"; }
  static void load(PhysicMaterial& out, const nlohmann::json& j, LoadContext& ctx) {
    only_keys(j, {"friction", "bounciness"}, "a material {friction, bounciness}", ctx);
    out.friction = number_at(j, "friction", out.friction, ctx);
    out.bounciness = number_at(j, "bounciness", out.bounciness, ctx);
  }
};

template <>
struct FieldCodec<JointSpring> {
  static std::string type_name() { return "spring"; }
  static void load(JointSpring& out, const nlohmann::json& j, LoadContext& ctx) {
    // The names are listed here and again in the reads below; a new key has to be added in both
    // places, or it is refused.
    only_keys(j, {"spring", "damper", "target_position"}, "a spring {spring, damper, target_position}", ctx);
    out.spring = number_at(j, "spring", out.spring, ctx);
    out.damper = number_at(j, "damper", out.damper, ctx);
    out.target_position = number_at(j, "target_position", out.target_position, ctx);
  }
};

template <>
struct FieldCodec<JointMotor> {
  static std::string type_name() { return "motor"; }
  static void load(JointMotor& out, const nlohmann::json& j, LoadContext& ctx) {
    only_keys(j, {"target_velocity", "force", "free_spin"}, "a motor {target_velocity, force, free_spin}", ctx);
    out.target_velocity = number_at(j, "target_velocity", out.target_velocity, ctx);
    out.force = number_at(j, "force", out.force, ctx);
    out.free_spin = flag_at(j, "free_spin", out.free_spin, ctx);
  }
};

template <>
struct FieldCodec<JointLimits> {
  static std::string type_name() { return "limits"; }
  // Each end loads by itself, so giving only "max" keeps the present min.
  static void load(JointLimits& out, const nlohmann::json& j, LoadContext& ctx) {
    only_keys(j, {"min", "max"}, "limits {min, max}", ctx);
    out.min = number_at(j, "min", out.min, ctx);
    out.max = number_at(j, "max", out.max, ctx);
  }
};

void register_physics_types() {
  // The flag is set before the work starts, so the registrations below run once however often this
  // is called.
  static bool done = false;
  if (done) return;
  done = true;
  TypeRegistry& t = types();

  // The strings are the names used in data, so a C++ member can be renamed freely while a changed
  // string breaks existing scenes. "centre_of_mass" writes the override, not a computed centre.
  t.add<Rigidbody>("Rigidbody")
      .field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angular_drag", &Rigidbody::angular_drag)
      .field("use_gravity", &Rigidbody::use_gravity)
      .field("is_kinematic", &Rigidbody::is_kinematic)
      .field("interpolate", &Rigidbody::interpolate)
      .field("freeze", &Rigidbody::freeze)
      .field("centre_of_mass", &Rigidbody::centre_of_mass_override);

  // "center" and "offset" are two names for one member.
  t.add<Collider>("Collider")
      .field("is_trigger", &Collider::is_trigger)
      .field("center", &Collider::center)
      .field("offset", &Collider::center)
      .field("material", &Collider::material);
  // base<Collider>() gives each shape the shared collider fields, so only its own are listed.
  t.add<BoxCollider>("BoxCollider").base<Collider>().field("size", &BoxCollider::size);
  t.add<SphereCollider>("SphereCollider").base<Collider>().field("radius", &SphereCollider::radius);
  t.add<CapsuleCollider>("CapsuleCollider")
      .base<Collider>()
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
  t.add<PolygonCollider>("PolygonCollider")
      .base<Collider>()
      .field("points", &PolygonCollider::points)
      .field("depth", &PolygonCollider::depth);

  t.add<Joint>("Joint")
      .field("connected_body", &Joint::connected_body)
      .field("anchor", &Joint::anchor)
      .field("axis", &Joint::axis)
      .field("break_force", &Joint::break_force)
      .field("break_torque", &Joint::break_torque)
      .field("enable_collision", &Joint::enable_collision);
  // Loading a "spring", "motor" or "limits" block does not touch its use_ flag, so data that wants
  // one active sets the flag as well.
  t.add<HingeJoint>("HingeJoint")
      .base<Joint>()
      .field("use_spring", &HingeJoint::use_spring)
      .field("spring", &HingeJoint::spring)
      .field("use_motor", &HingeJoint::use_motor)
      .field("motor", &HingeJoint::motor)
      .field("use_limits", &HingeJoint::use_limits)
      .field("limits", &HingeJoint::limits);
  // A fixed joint has no data fields beyond those of Joint.
  t.add<FixedJoint>("FixedJoint").base<Joint>();
}

}  // namespace bc
