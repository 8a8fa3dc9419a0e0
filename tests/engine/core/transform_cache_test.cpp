// The cached world pose must always equal the pose worked out from the locals up the parent
// chain, whatever changed (a local, a parent's local, the parent itself, a world write).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace bc {
namespace {

// Holds plain copies of the values, so a pose worked out here shares nothing with the transform's
// own cache.
struct Reference {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

/// The world pose from the locals alone, walking up the chain every time.
Reference uncached(const Transform& t) {
  // A root has nothing above it, so its locals already are its world pose; this ends the
  // recursion.
  const Transform* p = t.parent();
  if (!p) return {t.local_position(), t.local_rotation(), t.local_scale()};
  Reference r = uncached(*p);
  // The parent's scale acts on the local offset before its rotation does, and its position is
  // added last. With root at (1, 2, 0), unturned and scaled 2 in x, an arm at local (0.5, 0, 0)
  // comes out at (2, 2, 0).
  return {r.position + r.rotation * Vec3::scale(r.scale, t.local_position()),
          (r.rotation * t.local_rotation()).normalized(), Vec3::scale(r.scale, t.local_scale())};
}

// Compares the transform's own answer with the recomputed one. The text in where names the case
// and the object, since one loop checks many of both.
void expect_matches(const Transform& t, const std::string& where) {
  Reference r = uncached(t);
  Vec3 p = t.position(), s = t.lossy_scale();
  Quat q = t.rotation();
  EXPECT_NEAR(p.x, r.position.x, 1e-4f) << where;
  EXPECT_NEAR(p.y, r.position.y, 1e-4f) << where;
  EXPECT_NEAR(p.z, r.position.z, 1e-4f) << where;
  // A quaternion and its negative are the same rotation, so the dot product of two equal unit
  // rotations may be 1 or -1; the absolute value accepts both.
  EXPECT_NEAR(std::fabs(q.x * r.rotation.x + q.y * r.rotation.y + q.z * r.rotation.z + q.w * r.rotation.w), 1.0f, 1e-4f)
      << where;
  EXPECT_NEAR(s.x, r.scale.x, 1e-4f) << where;
  EXPECT_NEAR(s.y, r.scale.y, 1e-4f) << where;
}

/// root -> arm -> hand -> finger, and a second root "other"; every pose read once so it is cached.
struct Chain {
  // The pointers below refer to objects created in this world, so they are used only while the
  // Chain lives.
  World world;
  Transform* root;
  Transform* arm;
  Transform* hand;
  Transform* finger;
  Transform* other;
  Chain() {
    root = &world.create_object("root")->transform();
    arm = &world.create_object("arm", root)->transform();
    hand = &world.create_object("hand", arm)->transform();
    finger = &world.create_object("finger", hand)->transform();
    other = &world.create_object("other")->transform();
    root->set_local_position({1, 2, 0});
    arm->set_local_position({0.5f, 0, 0});
    arm->set_local_euler_angles({0, 0, 30});
    hand->set_local_position({0, 1, 0});
    finger->set_local_position({0.2f, 0.1f, 0});
    other->set_local_position({-3, 0, 0});
    other->set_local_euler_angles({0, 0, 90});
    // Must come after the setup writes. Without a cached pose to go stale, a change that fails to
    // reach the transforms below could pass unnoticed.
    read_all();
  }
  // The position is thrown away; the call is made for its side effect of filling the cache.
  void read_all() const {
    for (const Transform* t : {root, arm, hand, finger, other}) (void)t->position();
  }
};

TEST(TransformCache, EveryChangeReachesTheCachedPoseOfEverythingBelow) {
  struct Case {
    const char* what;
    std::function<void(Chain&)> change;
  };
  const std::vector<Case> cases = {
      {"root moved",
       [](Chain& c) {
         c.root->set_local_position({4, -1, 0});
       }},
      {"root turned",
       [](Chain& c) {
         c.root->set_local_euler_angles({0, 0, 75});
       }},
      {"root scaled",
       [](Chain& c) {
         c.root->set_local_scale({2, 0.5f, 1});
       }},
      {"arm scaled, uneven",
       [](Chain& c) {
         c.arm->set_local_scale({3, 1, 1});
       }},
      {"hand written in world space",
       [](Chain& c) {
         // A world write has to be turned into new locals under arm. The reference reads only
         // locals, so a match shows that the stored locals and the cached pose agree.
         c.hand->set_position({7, 7, 0});
       }},
      {"hand turned in world space", [](Chain& c) { c.hand->set_rotation(Quat::from_z_deg(200)); }},
      {"hand moved under other, world kept", [](Chain& c) { c.hand->set_parent(c.other, true); }},
      {"hand moved under other, local kept", [](Chain& c) { c.hand->set_parent(c.other, false); }},
      {"hand made a root", [](Chain& c) { c.hand->set_parent(nullptr, false); }},
      {"arm moved under other, then other moved",
       [](Chain& c) {
         c.arm->set_parent(c.other, false);
         // Caches the poses under the new parent, so the move of other that follows has to travel
         // down the new link and not the old one.
         c.read_all();
         c.other->set_local_position({0, 5, 0});
       }},
      {"two changes before a read",
       [](Chain& c) {
         // The second write meets transforms that are already stale; neither change may be lost
         // when the pose is finally read.
         c.arm->set_local_position({0, 3, 0});
         c.root->set_local_scale({0.5f, 0.5f, 1});
       }},
      {"finger read between two root changes",
       [](Chain& c) {
         // Reading finger between the writes makes its pose fresh again, so the second root change
         // has to mark it stale a second time.
         c.root->set_local_position({9, 0, 0});
         (void)c.finger->position();
         c.root->set_local_euler_angles({0, 0, 180});
       }},
  };
  for (const Case& k : cases) {
    // A fresh chain for each case, so that changes do not add up from one case to the next.
    Chain c;
    k.change(c);
    for (const Transform* t : {c.root, c.arm, c.hand, c.finger, c.other})
      expect_matches(*t, std::string(k.what) + ": " + t->game_object().name);
  }
}

TEST(TransformCache, WorldPoseKeptWhenReparentingWithWorldPositionStays) {
  Chain c;
  // Finger's own locals are not touched by the move. Its world position holds only if hand was
  // given new locals that make up for other's offset and quarter turn.
  const Vec3 before = c.finger->position();
  c.hand->set_parent(c.other, true);
  EXPECT_NEAR(c.finger->position().x, before.x, 1e-4f);
  EXPECT_NEAR(c.finger->position().y, before.y, 1e-4f);
}

TEST(TransformCache, VersionChangesOnlyForWhatMoved) {
  Chain c;
  const uint64_t finger = c.finger->world_version(), other = c.other->world_version(), root = c.root->world_version();
  // The change sits in the middle of the chain: finger is two levels below it, root is above it
  // and other shares no parent with it.
  c.arm->set_local_position({0, 4, 0});
  EXPECT_NE(c.finger->world_version(), finger) << "below the change";
  EXPECT_EQ(c.root->world_version(), root) << "above the change";
  EXPECT_EQ(c.other->world_version(), other) << "beside the change";
  const uint64_t again = c.finger->world_version();
  EXPECT_EQ(c.finger->world_version(), again) << "a read alone changes nothing";
  // The world pose is asked to stay, yet the version must still change, so equal numbers are no
  // reason to skip it on a new parent.
  c.finger->set_parent(c.other, true);
  EXPECT_NE(c.finger->world_version(), again) << "reparented";
}

/// Bits, not values: a zero's sign or one ulp apart would show in what the game computes next.
std::vector<uint32_t> bits_of(const Transform& t) {
  std::vector<uint32_t> out;
  auto add = [&](std::initializer_list<float> fs) {
    // As floats, 0.0f == -0.0f would hide a difference and a NaN would never equal itself. As bits
    // the two zeros differ, and identical NaNs match.
    for (float f : fs) out.push_back(std::bit_cast<uint32_t>(f));
  };
  const Vec3 lp = t.local_position(), p = t.position(), s = t.lossy_scale();
  const Quat lq = t.local_rotation(), q = t.rotation();
  add({lp.x, lp.y, lp.z, lq.x, lq.y, lq.z, lq.w, p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z});
  return out;
}

TEST(TransformCache, SetPoseLeavesWhatSettingPositionThenRotationWould) {
  struct Parent {
    const char* what;
    std::function<void(Chain&)> make;
  };
  // Each parent state is tried with each target, 8 by 4, so 32 pairs of chains are compared.
  const std::vector<Parent> parents = {
      {"turned and moved", [](Chain&) {}},
      {"at rest",
       [](Chain& c) {
         c.arm->set_local_euler_angles({0, 0, 0});
       }},
      {"turned by exactly nothing", [](Chain& c) { c.arm->set_local_rotation({}); }},
      {"turned about a negative zero",
       [](Chain& c) {
         // These zeros equal 0.0f under ==, but their sign bits can carry through products and
         // sums into the result.
         c.arm->set_local_rotation({-0.0f, -0.0f, -0.0f, 1});
       }},
      {"scaled unevenly",
       [](Chain& c) {
         c.root->set_local_scale({2, 0.5f, 1});
       }},
      {"flattened to zero",
       [](Chain& c) {
         // With y flattened there is no local y that reaches a given world y; both ways of writing
         // must still end with the same bits.
         c.arm->set_local_scale({1, 0, 1});
       }},
      {"left stale",
       [](Chain& c) {
         c.root->set_local_position({-2, 3, 0.5f});
       }},
      {"none", [](Chain& c) { c.hand->set_parent(nullptr, true); }},
  };
  struct Target {
    Vec3 p;
    Quat q;
  };
  const std::vector<Target> targets = {
      {{3, -1, 0}, Quat::from_z_deg(40)},
      {{0, 0, -0.0f}, {}},
      {{1e-7f, 2.5f, 0}, Quat::from_z_deg(-179.9f)},
      {{-4, 8, 0.25f}, Quat{0.1f, 0.2f, 0.3f, 0.9f}},  // not unit length: normalised as written
  };
  for (const Parent& parent : parents) {
    for (const Target& target : targets) {
      Chain two_writes, one_write;
      parent.make(two_writes);
      parent.make(one_write);
      // One side is a std::string, so the text is compared and not two addresses. The stale case
      // skips the read so that the writes below meet an out-of-date parent.
      if (parent.what != std::string("left stale")) {
        two_writes.read_all();
        one_write.read_all();
      }
      // The order is part of the expected result: position first, then rotation, as the test's
      // name says.
      two_writes.hand->set_position(target.p);
      two_writes.hand->set_rotation(target.q);
      const uint64_t before = one_write.finger->world_version();
      one_write.hand->set_pose(target.p, target.q);
      const std::string where = std::string(parent.what) + ", target x " + std::to_string(target.p.x);
      EXPECT_EQ(bits_of(*one_write.hand), bits_of(*two_writes.hand)) << where;
      EXPECT_EQ(bits_of(*one_write.finger), bits_of(*two_writes.finger)) << where << ": the child";
      EXPECT_NE(one_write.finger->world_version(), before) << where << ": the child moved with it";
    }
  }
}

TEST(TransformCache, SetPoseUnderAParentAtRestKeepsEveryZeroSignAndOddValue) {
  // Under a parent turned by nothing the general steps add only zeros: whatever is skipped for
  // that must still give their bits for negative zeros, tiny, huge and non-finite values.
  constexpr float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Includes a subnormal (-1e-41f) and 3e19f, whose square of 9e38 is past the float range, so a
  // squared length overflows to infinity.
  const float odd[] = {0.0f, -0.0f, 0.6f, -0.8f, -1e-41f, 1e10f, 3e19f, inf, nan};
  const float offsets[] = {0.0f, -0.0f, 1.25f, -2.5f, inf};
  Chain two_writes, one_write;
  for (Chain* c : {&two_writes, &one_write}) {
    c->arm->set_local_rotation({});
    c->read_all();
  }
  // Works out to (1.5, 2, 0), so the fixed y of 2.0 below gives no offset in y.
  const Vec3 at = one_write.arm->position();
  // Counted instead of expected one by one: 5 * 5 * 9 * 9 * 9 is 18225 combinations, and a fault
  // could otherwise print thousands of messages.
  int mismatches = 0;
  for (float px : offsets)
    for (float pz : offsets)
      for (float qx : odd)
        for (float qz : odd)
          for (float qw : odd) {
            // at.x + 0 and at.z - 0 give a zero offset of either sign.
            const Vec3 p{at.x + px, 2.0f, at.z - pz};
            const Quat q{qx, 0.0f, qz, qw};
            // The chains are not rebuilt between combinations. Both get the same sequence, and
            // each step overwrites hand's position and rotation.
            two_writes.hand->set_position(p);
            two_writes.hand->set_rotation(q);
            one_write.hand->set_pose(p, q);
            if (bits_of(*one_write.hand) != bits_of(*two_writes.hand) ||
                bits_of(*one_write.finger) != bits_of(*two_writes.finger))
              ++mismatches;
          }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace bc
