// The visibility pass keeps the frames of renderers it does not test each time and hears of
// their moves through their transforms. Under random moves, pose writes, parent changes,
// renderers coming, going and sharing objects, every renderer's answer must be what a full
// test at the last pass gives, also after things moved again.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "render_fixture.h"

namespace bc::test {
namespace {

// Puts random changes on a scene of sprites, runs a frame, and compares each active renderer's
// stored answer with an overlap test of its bounds against the camera's view. The expected answers
// are taken right after the frame and before the next moves, then checked twice: at once, and
// after about a third of the sprites have shifted without another pass. Each seed builds its own
// scene and destroys it at the end.
TEST_F(RenderTest, KeptAnswersMatchAFullTestUnderRandomChanges) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    // Cuts the range into 10000 steps and leaves out the upper end: for -15 to 15 a step is 0.003,
    // and a remainder of 5000 gives 0.
    auto uni = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() % 10000) / 10000.0f; };
    std::vector<SpriteRenderer*> all;
    std::vector<GameObject*> objects;  // parents to choose from
    GameObject* rig = world.create_object("rig");
    objects.push_back(rig);
    // Given an object, adds one more sprite to it; otherwise makes a new object. Only new objects
    // join the parent list, so none is in it twice when the list is destroyed.
    auto make = [&](GameObject* on) {
      SpriteRenderer* s;
      if (on) {
        s = on->add_component<SpriteRenderer>();
        s->size = {uni(0.2f, 3), uni(0.2f, 3)};
      } else {
        s = sprite("s", SpriteShape::Box, {uni(-15, 15), uni(-6, 6)}, {uni(0.2f, 2), uni(0.2f, 2)}, kRed);
        objects.push_back(&s->game_object());
      }
      all.push_back(s);
      if (rng() % 4 == 0) s->game_object().add_component<EventCounter>();
    };
    for (int i = 0; i < 30; ++i) make(nullptr);
    for (int frame = 0; frame < 150; ++frame) {
      for (int k = 0; k < 6; ++k) {
        // Sprites can run out through destruction, and a remainder by zero is undefined.
        if (all.empty()) break;
        SpriteRenderer* s = all[rng() % all.size()];
        Transform& t = s->transform();
        switch (rng() % 12) {
          case 0:
          case 1:
            t.set_position({uni(-15, 15), uni(-6, 6), 0});
            break;
          case 2:
          case 3:
            t.set_pose({uni(-15, 15), uni(-6, 6), 0}, rng() % 2 ? Quat{} : Quat::from_z_deg(uni(-180, 180)));
            break;
          case 4:
            // The pick is not filtered, so the object itself or one of its descendants can come up
            // as the new parent.
            t.set_parent(rng() % 3 == 0 ? nullptr : &objects[rng() % objects.size()]->transform(), rng() % 2);
            break;
          case 5:
            s->set_enabled(!s->enabled());
            break;
          case 6:
            s->game_object().set_active(!s->game_object().active_self());
            break;
          case 7:
            make(rng() % 2 ? &s->game_object() : nullptr);
            break;
          case 8:
            world.destroy(s);
            // Drops the pointer together with the component; the object stays behind as a possible
            // parent.
            std::erase(all, s);
            break;
          case 9:
            s->game_object().add_component<EventCounter>();
            break;
          case 10:
            t.set_local_scale({uni(0.5f, 2), uni(0.5f, 2), 1});
            break;
          default:
            t.set_rotation(Quat::from_z_deg(uni(-180, 180)));
            break;
        }
      }
      // Switches every ten frames between a plain move and a move with a turn, so children see
      // both kinds of parent change.
      rig->transform().set_pose({std::sin(frame * 0.3f) * 8, 0, 0}, frame % 20 < 10 ? Quat{} : Quat::from_z_deg(frame));
      camera->transform().set_position({std::sin(frame * 0.05f) * 10, 0, -10});
      frames();
      std::vector<bool> want;
      for (SpriteRenderer* s : all) {
        Rect b;
        want.push_back(s->world_bounds(b) && camera->visible_rect().overlaps(b));
      }
      for (size_t i = 0; i < all.size(); ++i) {
        SpriteRenderer* s = all[i];
        // Switched-off renderers are not compared, but they do have an entry in the expected list,
        // which keeps the indices in step.
        if (!s->enabled() || !s->game_object().active_in_hierarchy()) continue;
        ASSERT_EQ(s->is_visible(), want[i]) << "seed " << seed << " frame " << frame << " i " << i;
      }
      for (SpriteRenderer* s : all)
        if (rng() % 3 == 0) s->transform().set_position(s->transform().position() + Vec3{0.5f, 0, 0});
      for (size_t i = 0; i < all.size(); ++i) {
        SpriteRenderer* s = all[i];
        if (!s->enabled() || !s->game_object().active_in_hierarchy()) continue;
        ASSERT_EQ(s->is_visible(), want[i]) << "after moves, seed " << seed << " frame " << frame << " i " << i;
      }
    }
    for (GameObject* o : objects) world.destroy(o);
    frames();
  }
}

}  // namespace
}  // namespace bc::test
